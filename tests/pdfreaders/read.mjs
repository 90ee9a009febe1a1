// Reads the text of boxes of a PDF with pdf.js or PDFium, as Firefox and Chromium do.
//   node read.mjs pdfjs|pdfium file.pdf  < boxes.json  > texts.json
// boxes: [{"page": 1, "left": .., "top": .., "right": .., "bottom": ..}, ...] in points from the
// page's top-left corner; a box with no "left" stands for the whole page. Out: one string a box.
import { readFileSync } from "node:fs";

const [reader, file] = process.argv.slice(2);
const boxes = JSON.parse(readFileSync(0, "utf8"));
const data = new Uint8Array(readFileSync(file));

async function withPdfjs() {
  // Its warnings about the canvas it does not need for text go to stderr, not into the answer.
  const log = console.log;
  console.log = console.error;
  const pdfjs = (await import("pdfjs-dist/legacy/build/pdf.js")).default;
  console.log = log;
  const doc = await pdfjs.getDocument({ data, useSystemFonts: false, isEvalSupported: false, verbosity: 0 }).promise;
  const pages = new Map();
  const out = [];
  for (const box of boxes) {
    if (!pages.has(box.page)) {
      const page = await doc.getPage(box.page);
      const height = page.view[3] - page.view[1];
      const content = await page.getTextContent();
      pages.set(box.page, content.items.map(i => ({ ...i, x: i.transform[4], y: height - i.transform[5] })));
    }
    let text = "";
    for (const i of pages.get(box.page)) {
      if (box.left !== undefined && !(i.x >= box.left && i.x <= box.right && i.y >= box.top && i.y <= box.bottom))
        continue;
      text += i.str + (i.hasEOL ? "\n" : "");
    }
    out.push(text);
  }
  return out;
}

async function withPdfium() {
  const { PDFiumLibrary } = await import("@hyzyla/pdfium");
  const library = await PDFiumLibrary.init();
  const doc = await library.loadDocument(data);
  const out = [];
  for (const box of boxes) {
    const page = doc.getPage(box.page - 1);
    if (box.left === undefined) {
      out.push(page.getText());
      continue;
    }
    const m = page.module;
    const { originalHeight } = page.getOriginalSize();
    const textPage = m._FPDFText_LoadPage(page.pageIdx);
    const args = [box.left, originalHeight - box.top, box.right, originalHeight - box.bottom];
    const length = m._FPDFText_GetBoundedText(textPage, ...args, 0, 0);
    const buffer = m.wasmExports.malloc((length + 1) * 2);
    m._FPDFText_GetBoundedText(textPage, ...args, buffer, length + 1);
    let text = "";
    text = new TextDecoder("utf-16le").decode(new Uint8Array(m.HEAPU8.buffer, buffer, length * 2));
    m.wasmExports.free(buffer);
    m._FPDFText_ClosePage(textPage);
    out.push(text.replace(/\0+$/, ""));
  }
  doc.destroy();
  library.destroy();
  return out;
}

const out = reader === "pdfjs" ? await withPdfjs() : reader === "pdfium" ? await withPdfium() : null;
if (!out) {
  console.error(`unknown reader ${reader}`);
  process.exit(2);
}
process.stdout.write(JSON.stringify(out));
