// Unpacks a WOFF 1.0 font into the plain TrueType/OpenType file it wraps, so
// the bundled glyph font loads through FreeType without WOFF support.
// Usage: node woff_to_sfnt.mjs IN.woff OUT.ttf [ASCENT DESCENT]
//
// With ASCENT and DESCENT (font units, descent positive) the line metrics in
// 'hhea' and 'OS/2' are replaced. The music font only ever stands in for the
// few symbols the interface face lacks (double sharp, double flat); its own
// metrics are made for clefs and would make any line holding such a symbol
// taller than its neighbours and push the text down in its box.
import { readFileSync, writeFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

const [input, output, ascentArg, descentArg] = process.argv.slice(2);
if (!input || !output) {
  console.error('usage: node woff_to_sfnt.mjs IN.woff OUT.ttf');
  process.exit(2);
}
const woff = readFileSync(input);
if (woff.toString('latin1', 0, 4) !== 'wOFF') {
  console.error(`${input}: not a WOFF 1.0 file`);
  process.exit(1);
}
const flavor = woff.readUInt32BE(4);
const numTables = woff.readUInt16BE(12);

const tables = [];
for (let i = 0; i < numTables; i++) {
  const entry = 44 + i * 20;
  const tag = woff.toString('latin1', entry, entry + 4);
  const offset = woff.readUInt32BE(entry + 4);
  const compLength = woff.readUInt32BE(entry + 8);
  const origLength = woff.readUInt32BE(entry + 12);
  const checksum = woff.readUInt32BE(entry + 16);
  const raw = woff.subarray(offset, offset + compLength);
  const data = compLength < origLength ? inflateSync(raw) : Buffer.from(raw);
  if (data.length !== origLength) {
    console.error(`${input}: table ${tag} unpacks to ${data.length} bytes, expected ${origLength}`);
    process.exit(1);
  }
  tables.push({ tag, checksum, data });
}
tables.sort((a, b) => (a.tag < b.tag ? -1 : a.tag > b.tag ? 1 : 0));

function tableChecksum(data) {
  const padded = Buffer.alloc((data.length + 3) & ~3);
  data.copy(padded);
  let sum = 0;
  for (let i = 0; i < padded.length; i += 4) sum = (sum + padded.readUInt32BE(i)) >>> 0;
  return sum;
}

if (ascentArg !== undefined) {
  const ascent = Number(ascentArg);
  const descent = Number(descentArg);
  if (!Number.isInteger(ascent) || !Number.isInteger(descent) || ascent <= 0 || descent < 0) {
    console.error('ASCENT and DESCENT must be whole font units, ASCENT > 0, DESCENT >= 0');
    process.exit(2);
  }
  for (const t of tables) {
    if (t.tag === 'hhea') {
      t.data.writeInt16BE(ascent, 4);
      t.data.writeInt16BE(-descent, 6);
      t.data.writeInt16BE(0, 8);
    } else if (t.tag === 'OS/2') {
      t.data.writeInt16BE(ascent, 68);
      t.data.writeInt16BE(-descent, 70);
      t.data.writeInt16BE(0, 72);
      t.data.writeUInt16BE(ascent, 74);
      t.data.writeUInt16BE(descent, 76);
    } else {
      continue;
    }
    t.checksum = tableChecksum(t.data);
  }
}

let entrySelector = 0;
while ((2 << entrySelector) <= numTables) entrySelector++;
const searchRange = (1 << entrySelector) * 16;
const headerSize = 12 + numTables * 16;
let total = headerSize;
for (const t of tables) total += (t.data.length + 3) & ~3;

const out = Buffer.alloc(total);
out.writeUInt32BE(flavor, 0);
out.writeUInt16BE(numTables, 4);
out.writeUInt16BE(searchRange, 6);
out.writeUInt16BE(entrySelector, 8);
out.writeUInt16BE(numTables * 16 - searchRange, 10);
let offset = headerSize;
tables.forEach((t, i) => {
  const entry = 12 + i * 16;
  out.write(t.tag, entry, 'latin1');
  out.writeUInt32BE(t.checksum, entry + 4);
  out.writeUInt32BE(offset, entry + 8);
  out.writeUInt32BE(t.data.length, entry + 12);
  t.data.copy(out, offset);
  offset += (t.data.length + 3) & ~3;
});
writeFileSync(output, out);
