export const PRODUCT_NAME = "Termwick";
/** The application's version: the VERSION file at the top of the tree, put in by the build. */
export const PRODUCT_VERSION: string = __TERMWICK_VERSION__;
export const DEVELOPER_NAME = "ORVANE";
