// Links of the About section. PLACEHOLDERS: replace with the real
// addresses and labels before a release build.
export const TELEGRAM_URL = "https://example.com/placeholder-telegram-channel";
export const TELEGRAM_LABEL = "@placeholder_channel";
export const DONATE_URL = "https://example.com/placeholder-donation-page";
export const DONATE_LABEL = "Placeholder payment service";
