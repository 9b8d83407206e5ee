#!/usr/bin/env bash
# Packs the extension into dist/ybasic-VERSION.vsix with the packer from the
# lock file: npm ci is the only download. Install scripts stay off, since the
# packer's optional helpers (signing, key store) would try to fetch binaries
# that packing does not need.
set -euo pipefail
cd "$(dirname "$0")"

npm ci --no-audit --no-fund --ignore-scripts
rm -rf dist
mkdir dist
# No LICENSE file or repository field: the flags stop the packer from asking.
npx --no vsce package --no-dependencies --skip-license --allow-missing-repository --out dist/ </dev/null
ls -l dist/*.vsix
