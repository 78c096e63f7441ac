#!/usr/bin/env bash
# The main job on the embedded default: builds the programs, creates the demo company's SQLite
# database when it is missing, and makes a first call of the component by name.
#   bash scripts/demo.sh [METHOD ARGS...]     (default: CardItemInfo GetList 3)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target carditem dozudcarditem suitehost
bin=build/bin
db="$bin/demo.db"
[ -f "$db" ] || "$bin/carditem" init --demo --db "$db"
if [ $# -eq 0 ]; then set -- CardItemInfo GetList 3; fi
"$bin/carditem" call "$@" --db "$db"
