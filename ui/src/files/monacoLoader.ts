// Points the code editor's script loader at the copy served with the pages, before anything loads it.
import { loader } from "@monaco-editor/react";
import { MONACO_FOLDER } from "./monacoFolder";

loader.config({ paths: { vs: `${MONACO_FOLDER}/vs` } });
