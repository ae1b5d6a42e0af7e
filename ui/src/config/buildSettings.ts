// The About section's links: settings of the build (CMake options), put in by the pages' build
// (vite.config.ts). A build that sets none has empty texts here: the buttons stay, and the link
// opener refuses a press.
export const TELEGRAM_URL: string = __TERMWICK_ABOUT_LINKS__.telegramUrl;
export const TELEGRAM_LABEL: string = __TERMWICK_ABOUT_LINKS__.telegramLabel;
export const DONATE_URL: string = __TERMWICK_ABOUT_LINKS__.donateUrl;
export const DONATE_LABEL: string = __TERMWICK_ABOUT_LINKS__.donateLabel;
