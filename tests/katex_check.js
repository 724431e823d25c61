// Parses every line of standard input as math-mode LaTeX with KaTeX, any warning taken for an
// error. Exits 77 (a skip for CTest) when KaTeX is not installed, locally or globally.
"use strict";

const path = require("path");
const { execSync } = require("child_process");

function loadkatex() {
  try {
    return require("katex");
  } catch (e) {}
  try {
    const global = execSync("npm root -g", { stdio: ["ignore", "pipe", "ignore"] })
      .toString()
      .trim();
    return require(path.join(global, "katex"));
  } catch (e) {
    return null;
  }
}

const katex = loadkatex();
if (!katex) {
  console.log("latex: KaTeX is not installed");
  process.exit(77);
}

let input = "";
process.stdin.on("data", (chunk) => (input += chunk));
process.stdin.on("end", () => {
  const lines = input.split("\n").filter((line) => line !== "");
  for (const line of lines) {
    try {
      katex.renderToString(line, { throwOnError: true, strict: "error" });
    } catch (e) {
      console.error("latex: " + line + "\n  " + e.message);
      process.exit(1);
    }
  }
  if (lines.length === 0) {
    console.error("latex: no lines to check");
    process.exit(1);
  }
  console.log("latex: " + lines.length + " lines parsed by KaTeX " + katex.version);
});
