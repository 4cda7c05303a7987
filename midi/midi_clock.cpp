#include "midi/midi_clock.h"

#include <limits>
#include <vector>

namespace orvane {

namespace {

    constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
    constexpr uint8_t maximumDenominatorPower = 30;

    uint64_t saturate(OVMIDIWide value) { return value > largest ? largest : static_cast<uint64_t>(value); }

    uint64_t saturatingSum(uint64_t a, uint64_t b) { return b > largest - a ? largest : a + b; }

    // numerator / denominator rounded to the nearest integer, halves up.
    OVMIDIWide roundedQuotient(OVMIDIWide numerator, OVMIDIWide denominator)
    {
        return (numerator + denominator / 2) / denominator;
    }

    bool makesBars(const OVSMFTimeSignature& signature)
    {
        return signature.numerator != 0 && signature.denominatorPower <= maximumDenominatorPower;
    }

    bool sameMeter(const OVSMFTimeSignature& signature, const OVMIDIMeter& meter)
    {
        return signature.numerator == meter.numerator && signature.denominatorPower == meter.denominatorPower;
    }

    // Beats since the meter's start in units of 1 / beatLength.
    OVMIDIWide beatUnits(const OVMIDIMeter& meter, uint64_t tick)
    {
        return OVMIDIWide { tick - meter.tick } << meter.denominatorPower;
    }

} // namespace

void OVMIDITempoCounter::add(const OVSMFTempo& tempo)
{
    if (_division.smpte())
        return;
    _elapsed += OVMIDIWide { tempo.tick - _segmentTick } * _tempo;
    _segmentTick = tempo.tick;
    _tempo = tempo.microsecondsPerQuarter;
}

OVMIDIWide OVMIDITempoCounter::elapsed(uint64_t tick) const
{
    if (_division.smpte())
        return 0;
    return _elapsed + OVMIDIWide { tick - _segmentTick } * _tempo;
}

uint64_t OVMIDITempoCounter::milliseconds(uint64_t tick) const
{
    const OVSMFDivision& division = _division;
    if (division.smpte()) {
        // 29 stands for 30 drop-frame, which runs at 30000/1001 frames a second.
        const bool dropFrame = division.framesPerSecond == 29;
        const OVMIDIWide framesNumerator = dropFrame ? 30000 : division.framesPerSecond;
        const OVMIDIWide framesDenominator = dropFrame ? 1001 : 1;
        return saturate(roundedQuotient(
            OVMIDIWide { tick } * 1000 * framesDenominator, framesNumerator * division.ticksPerFrame));
    }
    return saturate(roundedQuotient(elapsed(tick), OVMIDIWide { division.ticksPerQuarter } * 1000));
}

void OVMIDITempoClock::reach(uint64_t tick)
{
    if (_file.division.smpte())
        return;
    const std::vector<OVSMFTempo>& tempos = _file.tempos;
    for (; _next < tempos.size() && tempos[_next].tick <= tick; ++_next)
        _counter.add(tempos[_next]);
}

OVMIDIWide OVMIDITempoClock::elapsed(uint64_t tick)
{
    reach(tick);
    return _counter.elapsed(tick);
}

uint64_t OVMIDITempoClock::milliseconds(uint64_t tick)
{
    reach(tick);
    return _counter.milliseconds(tick);
}

bool OVMIDIBarCounter::startsBar(const OVSMFTimeSignature& signature) const
{
    return makesBars(signature) && !sameMeter(signature, _meter);
}

void OVMIDIBarCounter::add(const OVSMFTimeSignature& signature)
{
    if (!startsBar(signature))
        return;
    const OVMIDIWide barLength = OVMIDIWide { _ticksPerQuarter } * 4 * _meter.numerator;
    const uint64_t bars = saturate((beatUnits(_meter, signature.tick) + barLength - 1) / barLength);
    _meter = { signature.tick, saturatingSum(_meter.bar, bars), signature.numerator,
        signature.denominatorPower };
}

std::pair<uint64_t, uint64_t> OVMIDIBarCounter::barAndBeatThousandths(uint64_t tick) const
{
    const OVMIDIWide beatLength = OVMIDIWide { _ticksPerQuarter } * 4;
    const OVMIDIWide beats = beatUnits(_meter, tick);
    const OVMIDIWide barLength = beatLength * _meter.numerator;
    const uint64_t bar = saturatingSum(_meter.bar, saturate(beats / barLength));
    const OVMIDIWide intoBar = beats % barLength;
    return { bar, saturate(1000 + roundedQuotient(intoBar * 1000, beatLength)) };
}

std::pair<uint64_t, uint64_t> OVMIDIBarClock::barAndBeatThousandths(uint64_t tick)
{
    const std::vector<OVSMFTimeSignature>& signatures = _file.timeSignatures;
    for (; _next < signatures.size() && signatures[_next].tick <= tick; ++_next)
        _counter.add(signatures[_next]);
    return _counter.barAndBeatThousandths(tick);
}

uint64_t OVMIDIBarClock::nextMeterTick() const
{
    const std::vector<OVSMFTimeSignature>& signatures = _file.timeSignatures;
    for (std::size_t i = _next; i < signatures.size(); ++i) {
        if (_counter.startsBar(signatures[i]))
            return signatures[i].tick;
    }
    return largest;
}

} // namespace orvane
