import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

const pagePath = (name: string) => fileURLToPath(new URL(name, import.meta.url));

// Both pages share one "App" chunk (React and the shared sources);
// each page keeps only its entry module in its own chunk.
const pageEntries = /\.html$|\/src\/(main|fileexplorer)\.tsx$|\/src\/styles\/(main|fileexplorer)\.css$/;

// The program's version has one place, read by the native build too.
const version = readFileSync(pagePath("../VERSION"), "utf8").trim();

export default defineConfig({
  base: "/",
  plugins: [react()],
  define: { __TERMWICK_VERSION__: JSON.stringify(version) },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: {
        main: pagePath("./index.html"),
        fileexplorer: pagePath("./fileexplorer.html"),
      },
      output: {
        entryFileNames: "assets/[name]-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
        assetFileNames: "assets/[name]-[hash][extname]",
        codeSplitting: {
          groups: [{ debugName: "App", name: (id: string) => (pageEntries.test(id) ? null : "App") }],
        },
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    restoreMocks: true,
  },
});
