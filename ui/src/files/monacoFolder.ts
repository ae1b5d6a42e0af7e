// Where the pages serve the code editor's files: its loader is `${MONACO_FOLDER}/vs/loader.js`.
export const MONACO_FOLDER = "/monaco";
