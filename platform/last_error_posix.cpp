#include "last_error.h"

#include <cerrno>
#include <unordered_map>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

}  // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD code) {
    t_lastError = code;
}

namespace platform {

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
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

DWORD SetLastErrorFromErrno(int err) {
    DWORD code = ErrnoToWindows(err);
    SetLastError(code);
    return code;
}

DWORD SetLastErrorFromErrno() {
    return SetLastErrorFromErrno(errno);
}

std::wstring ErrorText(DWORD code) {
    // The texts a Japanese Windows gives for the codes the system meets.
    static const std::unordered_map<DWORD, const wchar_t*> kTexts = {
        {ERROR_SUCCESS, L"この操作を正しく終了しました。"},
        {ERROR_INVALID_FUNCTION, L"ファンクションが間違っています。"},
        {ERROR_FILE_NOT_FOUND, L"指定されたファイルが見つかりません。"},
        {ERROR_PATH_NOT_FOUND, L"指定されたパスが見つかりません。"},
        {ERROR_TOO_MANY_OPEN_FILES, L"システムはファイルを開くことができません。"},
        {ERROR_ACCESS_DENIED, L"アクセスが拒否されました。"},
        {ERROR_INVALID_HANDLE, L"ハンドルが無効です。"},
        {ERROR_NOT_ENOUGH_MEMORY, L"このコマンドを実行するのに十分な記憶域がありません。"},
        {ERROR_INVALID_DATA, L"データが無効です。"},
        {ERROR_OUTOFMEMORY, L"この操作を完了するのに十分な記憶域がありません。"},
        {ERROR_NOT_READY, L"デバイスの準備ができていません。"},
        {ERROR_CRC, L"データ エラー (巡回冗長検査 (CRC) エラー) です。"},
        {ERROR_WRITE_FAULT, L"システムは指定されたデバイスに書き込むことができません。"},
        {ERROR_READ_FAULT, L"システムは指定されたデバイスから読み取ることができません。"},
        {ERROR_SHARING_VIOLATION,
         L"プロセスはファイルにアクセスできません。別のプロセスが使用中です。"},
        {ERROR_LOCK_VIOLATION,
         L"プロセスはファイルにアクセスできません。別のプロセスがファイルの一部をロックしています"
         L"。"},
        {ERROR_HANDLE_EOF, L"ファイルの終わりに到達しました。"},
        {ERROR_NOT_SUPPORTED, L"要求はサポートされていません。"},
        {ERROR_NOT_SAME_DEVICE, L"システムはファイルを別のディスク ドライブに移動できません。"},
        {ERROR_NETNAME_DELETED, L"指定されたネットワーク名は利用できません。"},
        {ERROR_BAD_NETPATH, L"ネットワーク パスが見つかりません。"},
        {ERROR_FILE_EXISTS, L"ファイルが存在します。"},
        {ERROR_INVALID_PARAMETER, L"パラメーターが間違っています。"},
        {ERROR_BROKEN_PIPE, L"パイプは終了しました。"},
        {ERROR_DISK_FULL, L"ディスクに十分な空き領域がありません。"},
        {ERROR_INSUFFICIENT_BUFFER, L"システム コールに渡されるデータ領域が小さすぎます。"},
        {ERROR_INVALID_NAME,
         L"ファイル名、ディレクトリ名、またはボリューム ラベルの構文が間違っています。"},
        {ERROR_DIR_NOT_EMPTY, L"ディレクトリが空ではありません。"},
        {ERROR_BUSY, L"要求したリソースは使用中です。"},
        {ERROR_ALREADY_EXISTS, L"既に存在するファイルを作成することはできません。"},
        {ERROR_FILENAME_EXCED_RANGE, L"ファイル名または拡張子が長すぎます。"},
        {ERROR_MORE_DATA, L"データがさらにあります。"},
        {ERROR_NO_MORE_ITEMS, L"データはこれ以上ありません。"},
        {ERROR_DIRECTORY, L"ディレクトリ名が無効です。"},
        {ERROR_TOO_MANY_LINKS, L"ファイルへのリンク数が多すぎます。"},
        {ERROR_OPERATION_ABORTED,
         L"スレッドの終了またはアプリケーションの要求によって、I/O 処理は中止されました。"},
        {ERROR_NO_TOKEN, L"存在しないトークンを参照しようとしました。"},
        {ERROR_BADDB, L"構成レジストリ データベースが壊れています。"},
        {ERROR_BADKEY, L"構成レジストリ キーが無効です。"},
        {ERROR_CANTOPEN, L"構成レジストリ キーを開けませんでした。"},
        {ERROR_CANTREAD, L"構成レジストリ キーを読み取れませんでした。"},
        {ERROR_CANTWRITE, L"構成レジストリ キーに書き込めませんでした。"},
        {ERROR_REGISTRY_CORRUPT,
         L"レジストリが壊れています。レジストリ データを含むファイルの 1 "
         L"つの構造が壊れているか、ファイルのシステム メモリ "
         L"イメージが壊れているか、または代替コピーかログが存在しないか壊れているためにファイルを回"
         L"復できませんでした。"},
        {ERROR_REGISTRY_IO_FAILED,
         L"レジストリにより開始された I/O 操作で回復不可能なエラーが発生しました。"},
        {ERROR_KEY_DELETED,
         L"削除のためにマークされているレジストリ キーに対して無効な操作を行おうとしました。"},
        {ERROR_SERVICE_REQUEST_TIMEOUT,
         L"サービスは時間内に開始要求または制御要求に応答しませんでした。"},
        {ERROR_SERVICE_ALREADY_RUNNING, L"サービスのインスタンスは既に実行されています。"},
        {ERROR_SERVICE_DOES_NOT_EXIST,
         L"指定されたサービスはインストールされたサービスとして存在しません。"},
        {ERROR_SERVICE_NOT_ACTIVE, L"サービスは開始されていません。"},
        {ERROR_NO_UNICODE_TRANSLATION,
         L"ターゲットのマルチバイト コード ページにユニコード文字のマッピングが存在しません。"},
        {ERROR_LOGON_FAILURE, L"ユーザー名またはパスワードが正しくありません。"},
        {ERROR_NONE_MAPPED,
         L"アカウント名とセキュリティ ID の間のマッピングは実行されませんでした。"},
        {ERROR_INVALID_SID, L"セキュリティ ID の構造が無効です。"},
        {ERROR_TIMEOUT, L"タイムアウト期間が経過したため、この操作は終了しました。"},
        {ERROR_CANT_RESOLVE_FILENAME, L"名前を解決できません。"},
        {ERROR_NOT_CONNECTED, L"このネットワーク接続は存在しません。"},
        {WAIT_TIMEOUT, L"待ち操作がタイムアウトになりました。"},
    };
    auto it = kTexts.find(code);
    return it == kTexts.end() ? std::wstring() : std::wstring(it->second);
}

}  // namespace platform
