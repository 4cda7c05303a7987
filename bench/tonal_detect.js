// The yardstick bench_chord_batch's "versus" case times: tonal's
// Chord.detect on each line of a batch, "KEY NOTE NOTE ..." with MIDI
// numbers or names with octave, one JSON line each. tonal comes from npm,
// installed outside the tree:
//
//   npm install --prefix /tmp/tonal tonal
//   ORVANE_CHORD_VERSUS='NODE_PATH=/tmp/tonal/node_modules exec node bench/tonal_detect.js' \
//     build/bin/bench_chord_batch --benchmark_filter=EveryKey
const { Chord, Midi } = require("tonal");

const text = require("fs").readFileSync(0, "utf8");
const out = [];
for (const line of text.split("\n")) {
  if (line === "") continue;
  const words = line.trim().split(/\s+/).slice(1);
  const notes = words.map((word) => (/^\d+$/.test(word) ? Midi.midiToNoteName(Number(word)) : word));
  out.push(JSON.stringify(Chord.detect(notes)));
}
process.stdout.write(out.join("\n") + "\n");
