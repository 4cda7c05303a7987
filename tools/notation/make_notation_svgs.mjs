// Generates the notation artwork in resources/Notation from the bundled OFL
// music font. Run once when the artwork changes; the SVGs are committed, so
// neither a build nor CI needs this script or its font tools.
//
//   npm pack opentype.js && tar xzf opentype.js-*.tgz
//   node make_notation_svgs.mjs package/dist/opentype.mjs \
//        NotoMusic-Regular.ttf ../../resources/Notation
//
// Design units: the staff picture is a 248 x 200 canvas with the treble lines
// at y = 25.5 ... 71.5 and the bass lines at 143.5 ... 189.5 (gap 11.5). The
// font's own five-line staff glyph (U+1D11A) fixes its staff space and the
// clefs' vertical placement, so clefs sit exactly where the font's designer
// put them relative to the lines.
import { readFileSync, writeFileSync, mkdirSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { resolve } from 'node:path';

const [opentypePath, fontPath, outDir] = process.argv.slice(2);
if (!opentypePath || !fontPath || !outDir) {
  console.error('usage: node make_notation_svgs.mjs OPENTYPE.mjs FONT.ttf OUTDIR');
  process.exit(2);
}
const opentype = await import(pathToFileURL(resolve(opentypePath)).href);
const buf = readFileSync(fontPath);
const font = opentype.parse(buf.buffer.slice(buf.byteOffset, buf.byteOffset + buf.length));
mkdirSync(outDir, { recursive: true });

const ink = '#1f1f1c';
const num = (v) => {
  const r = Math.round(v * 100) / 100;
  return Object.is(r, -0) ? '0' : String(r);
};
const glyph = (cp) => {
  const g = font.charToGlyph(String.fromCodePoint(cp));
  if (!g || g.index === 0) throw new Error(`font has no glyph for U+${cp.toString(16)}`);
  return g;
};

// Path data of a glyph through the affine map (x, y) -> (ax + bx * x, ay - by * y).
function pathData(g, ax, ay, scale) {
  const X = (x) => num(ax + x * scale);
  const Y = (y) => num(ay - y * scale);
  return g.path.commands
    .map((c) => {
      switch (c.type) {
      case 'M': return `M${X(c.x)} ${Y(c.y)}`;
      case 'L': return `L${X(c.x)} ${Y(c.y)}`;
      case 'Q': return `Q${X(c.x1)} ${Y(c.y1)} ${X(c.x)} ${Y(c.y)}`;
      case 'C': return `C${X(c.x1)} ${Y(c.y1)} ${X(c.x2)} ${Y(c.y2)} ${X(c.x)} ${Y(c.y)}`;
      case 'Z': return 'Z';
      default: throw new Error(`unknown path command ${c.type}`);
      }
    })
    .join('');
}

function svg(width, height, body) {
  return `<?xml version="1.0" encoding="UTF-8"?>\n`
    + `<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="${num(width)}" height="${num(height)}" `
    + `viewBox="0 0 ${num(width)} ${num(height)}">\n${body}</svg>\n`;
}

// The font's staff: line centres and thickness in font units.
const staffGlyph = glyph(0x1D11A);
const lineRects = staffGlyph.path.commands.filter((c) => c.type === 'M' || c.type === 'L');
const ys = [...new Set(lineRects.map((c) => c.y))].sort((a, b) => a - b);
const thickness = ys[1] - ys[0];
const centres = [];
for (let i = 0; i < ys.length; i += 2) centres.push((ys[i] + ys[i + 1]) / 2);
if (centres.length !== 5) throw new Error('unexpected staff glyph');
const space = (centres[4] - centres[0]) / 4;
const bottomLine = centres[0];

const gap = 11.5;
const scale = gap / space;
const trebleTop = 25.5;
const bassTop = 143.5;
const lineWidth = thickness * scale;

// Grand staff: ten lines, a system line and brace at the left, a thin bar at
// the right, treble clef on the G line and bass clef on the F line.
{
  const left = 8.5;
  const right = 244;
  let body = `<g fill="${ink}">\n`;
  for (const top of [trebleTop, bassTop]) {
    for (let i = 0; i < 5; i++) {
      const y = top + i * gap;
      body += `<rect x="${num(left)}" y="${num(y - lineWidth / 2)}" width="${num(right - left)}" height="${num(lineWidth)}"/>\n`;
    }
  }
  const systemTop = trebleTop - lineWidth / 2;
  const systemBottom = bassTop + 4 * gap + lineWidth / 2;
  const barWidth = lineWidth * 1.1;
  body += `<rect x="${num(left)}" y="${num(systemTop)}" width="${num(barWidth)}" height="${num(systemBottom - systemTop)}"/>\n`;
  body += `<rect x="${num(right - barWidth)}" y="${num(systemTop)}" width="${num(barWidth)}" height="${num(systemBottom - systemTop)}"/>\n`;

  // The brace glyph spans the whole system: stretch it vertically only.
  const brace = glyph(0x1D114);
  const bb = brace.getBoundingBox();
  const braceScaleY = (systemBottom - systemTop) / (bb.y2 - bb.y1);
  const braceScaleX = Math.min(braceScaleY, 6.5 / (bb.x2 - bb.x1));
  const braceRight = left - 1.5;
  const braceData = brace.path.commands
    .map((c) => {
      const X = (x) => num(braceRight - (bb.x2 - x) * braceScaleX);
      const Y = (y) => num(systemBottom - (y - bb.y1) * braceScaleY);
      switch (c.type) {
      case 'M': return `M${X(c.x)} ${Y(c.y)}`;
      case 'L': return `L${X(c.x)} ${Y(c.y)}`;
      case 'Q': return `Q${X(c.x1)} ${Y(c.y1)} ${X(c.x)} ${Y(c.y)}`;
      case 'C': return `C${X(c.x1)} ${Y(c.y1)} ${X(c.x2)} ${Y(c.y2)} ${X(c.x)} ${Y(c.y)}`;
      default: return 'Z';
      }
    })
    .join('');
  body += `<path d="${braceData}"/>\n`;

  // Clefs a little under full size so that the key signature, whose first
  // sign is centred at x = 48, stands clear of them (the bass clef's dots end
  // near x = 38.5); each is scaled about its own reference line so it stays
  // on that line.
  const clefScale = scale * 0.85;
  const clefLeft = left + 2.5;
  const placeClef = (cp, refLineIndex, staffTop) => {
    const g = glyph(cp);
    const bbox = g.getBoundingBox();
    const refFont = centres[refLineIndex];
    const refDesign = staffTop + (4 - refLineIndex) * gap;
    const ax = clefLeft - bbox.x1 * clefScale;
    const ay = refDesign + refFont * clefScale;
    return `<path d="${pathData(g, ax, ay, clefScale)}"/>\n`;
  };
  body += placeClef(0x1D11E, 1, trebleTop); // G clef: its curl wraps the second line from the bottom
  body += placeClef(0x1D122, 3, bassTop); // F clef: its dots straddle the fourth line
  body += '</g>\n';
  writeFileSync(`${outDir}/grand-staff-compact.svg`, svg(248, 200, body));
}

// A symbol image in its own box. The glyph keeps its proportions; centreY is
// the font-unit height that must land on the image's vertical centre, and
// height the image's height in font units (at least the glyph's own).
function symbol(name, cp, { aspect, centreY, height } = {}) {
  const g = glyph(cp);
  const bb = g.getBoundingBox();
  const pad = 6; // keeps antialiased edges inside the box
  let w = bb.x2 - bb.x1 + 2 * pad;
  let h = height ?? bb.y2 - bb.y1 + 2 * pad;
  const cy = centreY ?? (bb.y1 + bb.y2) / 2;
  if (aspect) {
    h = Math.max(h, w / aspect);
    w = h * aspect;
  }
  const s = 0.1; // 10 font units per SVG unit keeps the numbers short
  const ax = (w / 2 - (bb.x1 + bb.x2) / 2) * s;
  const ay = (h / 2 + cy) * s;
  const body = `<path fill="${ink}" d="${pathData(g, ax, ay, s)}"/>\n`;
  writeFileSync(`${outDir}/${name}.svg`, svg(w * s, h * s, body));
}

// The note head is drawn into a box 1.42 times as wide as high and 1.14 gaps
// high, and a head pushed aside by a second sits 1.257 gaps (169.54 against
// 184 units) to the left. So that two heads a second apart meet edge to edge
// rather than overlap, the head is 1.28 gaps wide and 0.98 gaps high: a little
// narrower than the font's own whole note, with its thick sides and slanted
// hole kept.
{
  const g = glyph(0x1D15D);
  const bb = g.getBoundingBox();
  const boxHeight = 114; // one gap is 100 units here
  const boxWidth = 1.42 * boxHeight;
  const headWidth = 128;
  const headHeight = 98;
  const sx = headWidth / (bb.x2 - bb.x1);
  const sy = headHeight / (bb.y2 - bb.y1);
  const ax = (boxWidth - headWidth) / 2 - bb.x1 * sx;
  const ay = (boxHeight + headHeight) / 2 + bb.y1 * sy;
  const d = g.path.commands
    .map((c) => {
      const X = (x) => num(ax + x * sx);
      const Y = (y) => num(ay - y * sy);
      switch (c.type) {
      case 'M': return `M${X(c.x)} ${Y(c.y)}`;
      case 'L': return `L${X(c.x)} ${Y(c.y)}`;
      case 'Q': return `Q${X(c.x1)} ${Y(c.y1)} ${X(c.x)} ${Y(c.y)}`;
      case 'C': return `C${X(c.x1)} ${Y(c.y1)} ${X(c.x2)} ${Y(c.y2)} ${X(c.x)} ${Y(c.y)}`;
      default: return 'Z';
      }
    })
    .join('');
  writeFileSync(`${outDir}/notehead-whole.svg`, svg(boxWidth, boxHeight, `<path fill="${ink}" d="${d}"/>\n`));
}
symbol('accidental-sharp', 0x266F);
symbol('accidental-natural', 0x266E);
symbol('accidental-double-sharp', 0x1D12A);
// A flat is placed 0.08 gap below its image centre (its image is 2.28 gap high
// against the sharp's 1.9); the box is extended downwards so that point falls
// on the middle of the flat's bowl, as it does for the sharp's centre.
{
  const sharp = glyph(0x266F).getBoundingBox();
  const sharpHeight = sharp.y2 - sharp.y1 + 12;
  const unitsPerGap = sharpHeight / 1.9;
  const flat = glyph(0x266D).getBoundingBox();
  const bowlCentre = (sharp.y1 + sharp.y2) / 2; // the font centres all accidentals on one height
  const height = Math.max(2.28 * unitsPerGap, flat.y2 - flat.y1 + 12);
  const centreY = bowlCentre + 0.08 * unitsPerGap;
  // Wide enough above: the box must still contain the flat's top.
  if (centreY + height / 2 < flat.y2 + 6 || centreY - height / 2 > flat.y1 - 6) {
    throw new Error('flat does not fit its box');
  }
  symbol('accidental-flat', 0x266D, { centreY, height });
}
console.log(`wrote notation artwork to ${outDir}`);
