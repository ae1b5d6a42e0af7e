#!/usr/bin/env bash
# Installs the pages' npm packages as locked and builds the pages into ui/dist. A build folder's
# target "pages" runs it with the About section's links of that build (cmake/AboutLinks.cmake).
set -euo pipefail
cd "$(dirname "$0")/../ui"
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
npm run build --silent
