/** The VERSION file's text, put in by the pages' build (vite.config.ts). */
declare const __TERMWICK_VERSION__: string;

/** The About section's links as the build sets them, put in by the pages' build (vite.config.ts). */
declare const __TERMWICK_ABOUT_LINKS__: {
  telegramUrl: string;
  telegramLabel: string;
  donateUrl: string;
  donateLabel: string;
};
