import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { viteStaticCopy } from "vite-plugin-static-copy";
import { defineConfig } from "vitest/config";
import { MONACO_FOLDER } from "./src/files/monacoFolder.ts";

const pagePath = (name: string) => fileURLToPath(new URL(name, import.meta.url));

// Both pages share one "App" chunk (React and the shared sources);
// each page keeps only its entry module in its own chunk.
const pageEntries = /\.html$|\/src\/(main|fileexplorer)\.tsx$|\/src\/styles\/(main|fileexplorer)\.css$/;

// The code editor's own AMD build, served from the pages' origin. Its other languages' messages
// are left out: the editor's texts are English.
const monacoBuild = "node_modules/monaco-editor/min/vs";
const monacoFiles = viteStaticCopy({
  targets: [
    {
      src: [`${monacoBuild}/**/*`, `!${monacoBuild}/nls.messages.*.js.js`],
      dest: MONACO_FOLDER.slice(1),
      rename: { stripBase: 3 },
    },
  ],
});

// The program's version has one place, read by the native build too.
const version = readFileSync(pagePath("../VERSION"), "utf8").trim();

// The About section's links are CMake options; the build's target "pages" hands them over in the
// environment. Unset, they stay empty.
const aboutLinks = {
  telegramUrl: process.env.TERMWICK_TELEGRAM_URL ?? "",
  telegramLabel: process.env.TERMWICK_TELEGRAM_LABEL ?? "",
  donateUrl: process.env.TERMWICK_DONATE_URL ?? "",
  donateLabel: process.env.TERMWICK_DONATE_LABEL ?? "",
};

export default defineConfig({
  base: "/",
  plugins: [react(), monacoFiles],
  define: { __TERMWICK_VERSION__: JSON.stringify(version), __TERMWICK_ABOUT_LINKS__: JSON.stringify(aboutLinks) },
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
    // The pages' tests run beside native builds; a terminal in jsdom is not quick.
    testTimeout: 20000,
  },
});
