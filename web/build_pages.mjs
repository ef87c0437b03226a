// Bundles the pages' scripts and styles with esbuild into the web edition's
// tree, beside the module: node build_pages.mjs OUT_DIR.
import { build } from "esbuild";
import { copyFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error("usage: node build_pages.mjs OUT_DIR");
  process.exit(2);
}
await build({
  entryPoints: { reader: join(here, "src/reader.js"), play: join(here, "src/play.js") },
  outdir: out,
  bundle: true,
  minify: true,
  format: "iife",
  target: ["chrome100", "firefox100", "safari15"],
  loader: { ".txt": "binary" },
  legalComments: "eof",
  logLevel: "warning",
});
for (const page of ["index.html", "play.html"]) copyFileSync(join(here, page), join(out, page));
