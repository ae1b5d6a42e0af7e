export const PRODUCT_NAME = "Termwick";
/** The application's configured version. */
export const PRODUCT_VERSION = "0.1.0";
export const DEVELOPER_NAME = "ORVANE";
