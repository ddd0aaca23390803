/*
 * Keeps one Windows-style error code per thread and turns errno values into those codes, so
 * callers test one set of codes on every platform. A failing call sets errno;
 * SetLastErrorFromErrno runs it through ErrnoToWindows and stores the result, which GetLastError
 * later reads on the same thread. ErrorText gives the system text for a code, for display or event
 * logs.
 */
#include "last_error.h"

#include <cerrno>
#include <unordered_map>

#include "text.h"

// Marks a system text as a message id of the English catalog (the build's extraction looks for
// it); the platform keeps the Japanese text, and the programs translate it where a user reads it.
#define SYSTEM_TEXT(text) text

namespace {

// Each thread has its own copy, so one thread's failure never shows up in another thread's
// GetLastError. Each copy starts at ERROR_SUCCESS.
thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

// Reading does not clear the value. It stays until this thread sets another one.
DWORD GetLastError() {
    return t_lastError;
}
// Only the calling thread's copy changes.
void SetLastError(DWORD code) {
    t_lastError = code;
}

namespace platform {

// Several errno values fold into one code, so a code cannot be turned back into its errno: EACCES,
// EPERM and EROFS all give ERROR_ACCESS_DENIED. Zero maps to ERROR_SUCCESS, so a call made with
// errno 0 clears the error. Every code this switch returns has an entry in ErrorText's table.
DWORD ErrnoToWindows(int err) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
        case EDQUOT:
            return ERROR_DISK_FULL;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EISDIR:
            return ERROR_DIRECTORY;
        case EBUSY:
        case ETXTBSY:
            return ERROR_BUSY;
        // Where EWOULDBLOCK has EAGAIN's value, as on Linux, EAGAIN lands here too. A non-blocking
        // attempt that would have to wait is reported as another holder's conflict.
        case EWOULDBLOCK:
            return ERROR_SHARING_VIOLATION;
        case EIO:
            return ERROR_WRITE_FAULT;
        case EPIPE:
            return ERROR_BROKEN_PIPE;
        case ETIMEDOUT:
            return ERROR_TIMEOUT;
        case ELOOP:
            return ERROR_CANT_RESOLVE_FILENAME;
        case ENOTSUP:
            return ERROR_NOT_SUPPORTED;
        case EILSEQ:
            return ERROR_NO_UNICODE_TRANSLATION;
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ECONNREFUSED:
            return ERROR_BAD_NETPATH;
        // A share that went away under an open file: worth a retry after a pause.
        case ESTALE:
        case ECONNRESET:
        case ENETRESET:
        case ECONNABORTED:
        case ENOTCONN:
            return ERROR_NETNAME_DELETED;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EMLINK:
            return ERROR_TOO_MANY_LINKS;
        // Any errno not listed, including ones this platform adds, reports ERROR_INVALID_FUNCTION
        // rather than failing. Its text therefore says nothing about the real cause.
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

// Returns the code it stored, so a failure path can end with `return SetLastErrorFromErrno(err);`.
// Taking `err` explicitly lets a caller save errno first, then make cleanup calls that may
// overwrite errno, then report the saved cause.
DWORD SetLastErrorFromErrno(int err) {
    DWORD code = ErrnoToWindows(err);
    SetLastError(code);
    return code;
}

// Reads errno at the moment of the call. It must come before any other call that could change
// errno, or it reports the wrong cause.
DWORD SetLastErrorFromErrno() {
    return SetLastErrorFromErrno(errno);
}

// The table is built once, on the first call; C++ makes that first build safe when threads race to
// it. Every call after that only looks a code up. Texts are stored as UTF-8 and converted to a
// wide string on each call.
std::wstring ErrorText(DWORD code) {
    // The texts a Japanese Windows gives for the codes the system meets.
    static const std::unordered_map<DWORD, const char*> kTexts = {
        {ERROR_SUCCESS, SYSTEM_TEXT("この操作を正しく終了しました。")},
        {ERROR_INVALID_FUNCTION, SYSTEM_TEXT("ファンクションが間違っています。")},
        {ERROR_FILE_NOT_FOUND, SYSTEM_TEXT("指定されたファイルが見つかりません。")},
        {ERROR_PATH_NOT_FOUND, SYSTEM_TEXT("指定されたパスが見つかりません。")},
        {ERROR_TOO_MANY_OPEN_FILES, SYSTEM_TEXT("システムはファイルを開くことができません。")},
        {ERROR_ACCESS_DENIED, SYSTEM_TEXT("アクセスが拒否されました。")},
        {ERROR_INVALID_HANDLE, SYSTEM_TEXT("ハンドルが無効です。")},
        {ERROR_NOT_ENOUGH_MEMORY,
         SYSTEM_TEXT("このコマンドを実行するのに十分な記憶域がありません。")},
        {ERROR_INVALID_DATA, SYSTEM_TEXT("データが無効です。")},
        {ERROR_OUTOFMEMORY, SYSTEM_TEXT("この操作を完了するのに十分な記憶域がありません。")},
        {ERROR_NOT_READY, SYSTEM_TEXT("デバイスの準備ができていません。")},
        {ERROR_CRC, SYSTEM_TEXT("データ エラー (巡回冗長検査 (CRC) エラー) です。")},
        {ERROR_WRITE_FAULT,
         SYSTEM_TEXT("システムは指定されたデバイスに書き込むことができません。")},
        {ERROR_READ_FAULT,
         SYSTEM_TEXT("システムは指定されたデバイスから読み取ることができません。")},
        {ERROR_SHARING_VIOLATION,
         SYSTEM_TEXT("プロセスはファイルにアクセスできません。別のプロセスが使用中です。")},
        {ERROR_LOCK_VIOLATION, SYSTEM_TEXT("プロセスはファイルにアクセスできません。別のプロセスが"
                                           "ファイルの一部をロックしています。")},
        {ERROR_HANDLE_EOF, SYSTEM_TEXT("ファイルの終わりに到達しました。")},
        {ERROR_NOT_SUPPORTED, SYSTEM_TEXT("要求はサポートされていません。")},
        {ERROR_NOT_SAME_DEVICE,
         SYSTEM_TEXT("システムはファイルを別のディスク ドライブに移動できません。")},
        {ERROR_NETNAME_DELETED, SYSTEM_TEXT("指定されたネットワーク名は利用できません。")},
        {ERROR_BAD_NETPATH, SYSTEM_TEXT("ネットワーク パスが見つかりません。")},
        {ERROR_FILE_EXISTS, SYSTEM_TEXT("ファイルが存在します。")},
        {ERROR_INVALID_PARAMETER, SYSTEM_TEXT("パラメーターが間違っています。")},
        {ERROR_BROKEN_PIPE, SYSTEM_TEXT("パイプは終了しました。")},
        {ERROR_DISK_FULL, SYSTEM_TEXT("ディスクに十分な空き領域がありません。")},
        {ERROR_INSUFFICIENT_BUFFER,
         SYSTEM_TEXT("システム コールに渡されるデータ領域が小さすぎます。")},
        {ERROR_INVALID_NAME,
         SYSTEM_TEXT(
             "ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。")},
        {ERROR_DIR_NOT_EMPTY, SYSTEM_TEXT("ディレクトリが空ではありません。")},
        {ERROR_BUSY, SYSTEM_TEXT("要求したリソースは使用中です。")},
        {ERROR_ALREADY_EXISTS, SYSTEM_TEXT("既に存在するファイルを作成することはできません。")},
        {ERROR_FILENAME_EXCED_RANGE, SYSTEM_TEXT("ファイル名または拡張子が長すぎます。")},
        {ERROR_MORE_DATA, SYSTEM_TEXT("データがさらにあります。")},
        {ERROR_NO_MORE_ITEMS, SYSTEM_TEXT("データはこれ以上ありません。")},
        {ERROR_DIRECTORY, SYSTEM_TEXT("ディレクトリ名が無効です。")},
        {ERROR_TOO_MANY_LINKS, SYSTEM_TEXT("ファイルへのリンク数が多すぎます。")},
        {ERROR_OPERATION_ABORTED,
         SYSTEM_TEXT(
             "スレッドの終了またはアプリケーションの要求によって、I/O 処理は中止されました。")},
        {ERROR_NO_TOKEN, SYSTEM_TEXT("存在しないトークンを参照しようとしました。")},
        {ERROR_BADDB, SYSTEM_TEXT("構成レジストリ データベースが壊れています。")},
        {ERROR_BADKEY, SYSTEM_TEXT("構成レジストリ キーが無効です。")},
        {ERROR_CANTOPEN, SYSTEM_TEXT("構成レジストリ キーを開けませんでした。")},
        {ERROR_CANTREAD, SYSTEM_TEXT("構成レジストリ キーを読み取れませんでした。")},
        {ERROR_CANTWRITE, SYSTEM_TEXT("構成レジストリ キーに書き込めませんでした。")},
        {ERROR_REGISTRY_CORRUPT,
         SYSTEM_TEXT("レジストリが壊れています。レジストリ データを含むファイルの 1 "
                     "つの構造が壊れているか、ファイルのシステム メモリ "
                     "イメージが壊れているか、または代替コピーかログが存在しないか壊れているために"
                     "ファイルを回復できませんでした。")},
        {ERROR_REGISTRY_IO_FAILED,
         SYSTEM_TEXT("レジストリにより開始された I/O 操作で回復不可能なエラーが発生しました。")},
        {ERROR_KEY_DELETED,
         SYSTEM_TEXT(
             "削除のためにマークされているレジストリ キーに対して無効な操作を行おうとしました。")},
        {ERROR_SERVICE_REQUEST_TIMEOUT,
         SYSTEM_TEXT("サービスは時間内に開始要求または制御要求に応答しませんでした。")},
        {ERROR_SERVICE_ALREADY_RUNNING,
         SYSTEM_TEXT("サービスのインスタンスは既に実行されています。")},
        {ERROR_SERVICE_DOES_NOT_EXIST,
         SYSTEM_TEXT("指定されたサービスはインストールされたサービスとして存在しません。")},
        {ERROR_SERVICE_NOT_ACTIVE, SYSTEM_TEXT("サービスは開始されていません。")},
        {ERROR_NO_UNICODE_TRANSLATION,
         SYSTEM_TEXT(
             "ターゲットのマルチバイト コード ページにユニコード文字のマッピングが存在しません。")},
        {ERROR_LOGON_FAILURE, SYSTEM_TEXT("ユーザー名またはパスワードが正しくありません。")},
        {ERROR_NONE_MAPPED,
         SYSTEM_TEXT("アカウント名とセキュリティ ID の間のマッピングは実行されませんでした。")},
        {ERROR_INVALID_SID, SYSTEM_TEXT("セキュリティ ID の構造が無効です。")},
        {ERROR_TIMEOUT, SYSTEM_TEXT("タイムアウト期間が経過したため、この操作は終了しました。")},
        {ERROR_CANT_RESOLVE_FILENAME, SYSTEM_TEXT("名前を解決できません。")},
        {ERROR_NOT_CONNECTED, SYSTEM_TEXT("このネットワーク接続は存在しません。")},
        {WAIT_TIMEOUT, SYSTEM_TEXT("待ち操作がタイムアウトになりました。")},
    };
    // A code missing from the table, such as one from a real Windows API that the table lacks,
    // yields an empty string. The caller must supply its own fallback text.
    auto it = kTexts.find(code);
    return it == kTexts.end() ? std::wstring() : FromUtf8(it->second);
}

}  // namespace platform
