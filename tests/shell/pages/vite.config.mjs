// Builds the shell's test page; the output folder comes on the command line (--outDir).
export default {
  root: import.meta.dirname,
  base: "/",
  logLevel: "warn",
  build: { emptyOutDir: true, modulePreload: { polyfill: false } },
};
