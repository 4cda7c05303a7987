// Makes the bundled music font read well inside text. The font draws the
// double sharp at the size it has on a staff (a quarter of an em, sitting on
// the baseline), which next to a letter looks like a subscript; in a chord
// symbol or on a note chip it should stand about as tall as a lower-case
// letter. This scales that one glyph about its left edge and baseline and
// widens its advance to match; every other glyph and all metrics stay.
//
//   npm pack opentype.js && tar xzf opentype.js-*.tgz
//   node text_glyphs.mjs package/dist/opentype.mjs NotoMusic-Regular.ttf \
//        ../../resources/fonts/NotoMusic-Regular.otf
//
// The output is an OpenType (CFF) font with the same family name. Glyph
// substitution and positioning tables are left out: the interface only uses
// the font for single signs.
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

const [opentypePath, input, output] = process.argv.slice(2);
if (!opentypePath || !input || !output) {
  console.error('usage: node text_glyphs.mjs OPENTYPE.mjs INPUT.ttf OUTPUT.otf');
  process.exit(2);
}
const opentype = await import(pathToFileURL(resolve(opentypePath)).href);
const buf = readFileSync(input);
const font = opentype.parse(buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.length));

const doubleSharp = font.charToGlyph(String.fromCodePoint(0x1D12A));
const box = doubleSharp.getBoundingBox();
const scale = 1.7;
const left = box.x1;
for (const c of doubleSharp.path.commands) {
  for (const k of ['x', 'x1', 'x2']) if (k in c) c[k] = left + (c[k] - left) * scale;
  for (const k of ['y', 'y1', 'y2']) if (k in c) c[k] = c[k] * scale;
}
const sideBearing = left;
doubleSharp.advanceWidth = Math.round(left + (box.x2 - box.x1) * scale + sideBearing);

delete font.tables.gsub;
delete font.tables.gpos;
writeFileSync(output, Buffer.from(font.toArrayBuffer()));
console.log(`wrote ${output}`);
