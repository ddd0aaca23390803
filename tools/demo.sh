#!/usr/bin/env bash
# Builds the project, then runs real mirroring jobs with the sorvane command on a sample tree it
# makes under build/demo: a one-way mirror and its update, a two-way pair changed on both sides
# (a deletion included), and a stored entry with dated history generations that is run once and
# removed again. Uses the default machine root (the user's own, or the system installation) and
# needs neither root nor the service. Last, the service runs an entry on its schedule by itself:
# in a machine root of the demo's own (so no installation of the machine is touched), without
# root the service serves its own user alone and needs no password.
# It speaks the user's language, as the command does: Japanese under a Japanese locale, English
# under any other (LANG=C tools/demo.sh). SORVANE_DEMO_BUILD names another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${SORVANE_DEMO_BUILD:-build}"
bash tools/bootstrap.sh
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target sorvane SVDaemon SVEngine

sorvane="$PWD/$build/bin/sorvane"
demo="$PWD/$build/demo"
rm -rf "$demo"
mkdir -p "$demo"
cd "$demo"

japanese=false
case "${LC_ALL:-${LC_MESSAGES:-${LANG:-}}}" in ja*) japanese=true ;; esac
# The English text, or the Japanese one under a Japanese locale.
text() { if $japanese; then printf '%s' "$2"; else printf '%s' "$1"; fi; }
say() { printf '\n\033[1m== %s\033[0m\n' "$(text "$1" "$2")"; }
run() { printf '$ sorvane %s\n' "$*"; "$sorvane" "$@"; }
# The tree below $1, one name a line, indented by depth; directories end in "/".
tree() {
  printf '%s/\n' "$1"
  find "$1" -mindepth 1 \( -type d -printf '%P/\n' -o -printf '%P\n' \) | LC_ALL=C sort |
    awk -F/ '{ n = NF; name = $NF; if (name == "") { n--; name = $(NF - 1) "/" }
               printf "%*s%s\n", n * 2, "", name }'
}

mkdir -p photos/2024/summer photos/2025/spring photos/.thumbs photos/tmp
head -c 65536 /dev/urandom >photos/2024/summer/beach.jpg
echo "海で撮った写真" >photos/2024/summer/notes.txt
head -c 32768 /dev/urandom >photos/2025/spring/flower.jpg
echo "家族の写真" >photos/README.txt
echo "cache" >photos/.thumbs/cache.db
echo "下書き" >photos/tmp/draft.tmp

say "1. One way: photos to backup (*.tmp excluded, backup made)" \
  "1. 片方向: photos を backup へ（*.tmp は除外、backup は作成）"
run mirror photos backup --create --exclude 'file:*.tmp'
tree backup

say "2. photos changed, mirrored again: changes are copied, the deleted file goes from backup too" \
  "2. photos を変えてもう一度: 変更はコピーされ、消したファイルは backup からも消える"
echo "家族と友人の写真" >photos/README.txt
rm photos/2024/summer/notes.txt
head -c 16384 /dev/urandom >photos/2025/new.jpg
run mirror photos backup --exclude 'file:*.tmp'
tree backup

say "3. Both ways: photos and laptop (--reset-list: this pair's record starts anew)" \
  "3. 両方向: photos と laptop（--reset-list: この組の記録を新しく始める）"
run mirror photos laptop --both --create --reset-list
echo "ノートPCで追加" >laptop/laptop-only.txt
rm photos/2025/spring/flower.jpg
text "  laptop-only.txt added in laptop, 2025/spring/flower.jpg deleted from photos" \
  "  laptop に laptop-only.txt を追加し、photos から 2025/spring/flower.jpg を削除"
echo
run mirror photos laptop --both
tree photos
tree laptop

say "4. An entry: mirrors into dated history folders; stored, run once, removed" \
  "4. エントリー: 日付の履歴フォルダへミラーするエントリーを登録し、一回実行して削除"
name=$(text "sorvane demo" "sorvane デモ")
printf '$ sorvane entry add --name "%s" --src photos --dst history ...\n' "$name"
id=$("$sorvane" entry add --name "$name" --src photos --dst history --create \
  --history day --history-count 3 --log "$demo/history.log" --log-level all --daily 3:00)
trap '"$sorvane" entry remove "$id" >/dev/null 2>&1 || true' EXIT
echo "$id"
run entry show "$id"
run run "$id"
tree history
text "Log file $demo/history.log:" "ログファイル $demo/history.log:"
echo
iconv -f UTF-16 -t UTF-8 "$demo/history.log" | sed 's/^/  /' | head -20
run entry remove "$id"
trap - EXIT

say "5. The service: it runs an every-minute entry without sorvane run" \
  "5. サービス: 毎分のエントリーを、sorvane run なしでサービスが実行する"
machine="$demo/machine"
mkdir -p "$machine"
svc() { printf '$ sorvane %s\n' "$*"; SORVANE_ROOT="$machine" "$sorvane" "$@"; }
svc service register
name=$(text "every minute" "毎分")
printf '$ sorvane entry add --name "%s" --src photos --dst every-minute --create --every 1\n' "$name"
id=$(SORVANE_ROOT="$machine" "$sorvane" entry add --name "$name" --src photos --dst every-minute \
  --create --every 1 --exclude 'file:*.tmp')
echo "$id"
printf '$ SVDaemon &    # %s\n' "$(text "the service as a foreground process (as on a machine without systemd)" \
  "サービスを前面のプロセスとして動かす（systemd のないマシンと同じ）")"
SORVANE_ROOT="$machine" "$(dirname "$sorvane")/SVDaemon" >"$demo/service.log" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null || true' EXIT
# The service is found through its pid file once it runs.
for _ in $(seq 1 30); do
  SORVANE_ROOT="$machine" "$sorvane" service status >/dev/null 2>&1 && break
  sleep 1
done
svc service status
text "  waiting for the entry's next run (within a minute)..." \
  "  エントリーの次の実行（1分以内）を待っています..."
echo
for _ in $(seq 1 120); do
  [ -f every-minute/README.txt ] && break
  sleep 1
done
if [ ! -f every-minute/README.txt ]; then
  text "The service did not run the entry ($demo/service.log)" \
    "サービスがエントリーを実行しませんでした（$demo/service.log）" >&2
  echo >&2
  exit 1
fi
tree every-minute
svc service stop
wait "$daemon"
trap - EXIT
svc service unregister
