// Bundles the pages' scripts and styles with esbuild into the web edition's
// tree, beside the module: node build_pages.mjs OUT_DIR.
import { build } from "esbuild";
import { copyFileSync, existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const here = dirname(fileURLToPath(import.meta.url));
const out = process.argv[2];
if (!out) {
  console.error("usage: node build_pages.mjs OUT_DIR");
  process.exit(2);
}
const built = await build({
  metafile: true,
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

// The licence of every package bundled into a page, in licenses.txt beside them.
const packages = new Set();
for (const input of Object.keys(built.metafile.inputs)) {
  const m = input.match(/node_modules\/((?:@[^/]+\/)?[^/]+)\//);
  if (m) packages.add(m[1]);
}
let text = "The pages of dotmenu's web edition bundle these packages, under these licences.\n";
for (const name of [...packages].sort()) {
  const folder = join(here, "node_modules", name);
  const version = JSON.parse(readFileSync(join(folder, "package.json"), "utf8")).version;
  const file = ["LICENSE", "LICENSE.md", "LICENSE.txt"].map((f) => join(folder, f)).find(existsSync);
  if (!file) throw new Error("no licence file in " + folder);
  text += "\n" + "=".repeat(72) + "\n" + name + " " + version + "\n\n" + readFileSync(file, "utf8").trim() + "\n";
}
writeFileSync(join(out, "licenses.txt"), text);
