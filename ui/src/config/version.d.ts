/** The VERSION file's text, put in by the pages' build (vite.config.ts). */
declare const __TERMWICK_VERSION__: string;
