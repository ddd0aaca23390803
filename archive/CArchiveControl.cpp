#include "CArchiveControl.h"

#include <lhasa.h>

#include <algorithm>
#include <boost/crc.hpp>
#include <climits>
#include <cstring>

#include "file_ops.h"
#include "file_system.h"
#include "file_time.h"
#include "last_error.h"
#include "text.h"

namespace {

// Leaves `code` as the thread's last error and returns it.
DWORD Report(DWORD code) {
    SetLastError(code);
    return code;
}

// What the read at a header's place found: nothing yet, the end of the file, else the byte.
constexpr int kNotRead = -2;
constexpr int kAtEnd = -1;

// The archive file as liblhasa's callbacks see it, and what they met on the way.
struct SInput {
    platform::FileHold File;
    std::uint64_t Size = 0;
    std::uint64_t Position = 0;
    DWORD Error = ERROR_SUCCESS;  // a read that failed
    bool PastEnd = false;         // data announced that the file does not hold
    std::uint64_t HeaderAt = 0;   // where the next header should begin
    int HeaderFirstByte = kNotRead;
};

// Returns what it read, fewer bytes only at the end of the file; liblhasa takes a short read
// for the end.
int ReadInput(void* handle, void* buffer, size_t capacity) {
    auto* input = static_cast<SInput*>(handle);
    auto* bytes = static_cast<unsigned char*>(buffer);
    capacity = std::min<size_t>(capacity, INT_MAX);
    const std::uint64_t start = input->Position;
    std::size_t total = 0;
    while (total < capacity) {
        std::size_t got = 0;
        if (DWORD r = input->File.Read(bytes + total, capacity - total, &got); r != ERROR_SUCCESS) {
            input->Error = r;
            return -1;
        }
        if (got == 0)
            break;
        total += got;
        input->Position += got;
    }
    if (start == input->HeaderAt && input->HeaderFirstByte == kNotRead)
        input->HeaderFirstByte = total > 0 ? bytes[0] : kAtEnd;
    return static_cast<int>(total);
}

// Some liblhasa versions ignore a failed skip and read on from where they stand, so the failure
// is also remembered here.
int SkipInput(void* handle, size_t bytes) {
    auto* input = static_cast<SInput*>(handle);
    if (bytes > input->Size - input->Position) {
        input->PastEnd = true;
        return 0;
    }
    const std::uint64_t to = input->Position + bytes;
    if (DWORD r = input->File.Seek(to); r != ERROR_SUCCESS) {
        input->Error = r;
        return 0;
    }
    input->Position = to;
    return 1;
}

// Without a skip function liblhasa skips by reading, and loops for ever at the end of the file.
const LHAInputStreamType kInputType = {ReadInput, SkipInput, nullptr};

struct SFreeStream {
    void operator()(LHAInputStream* stream) const { lha_input_stream_free(stream); }
};
struct SFreeReader {
    void operator()(LHAReader* reader) const { lha_reader_free(reader); }
};

std::uint32_t Little(const std::uint8_t* bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i > 0; --i)
        value = (value << 8) | bytes[i - 1];
    return value;
}

// The name exactly as the header stores it, with liblhasa's rewriting undone (it drops ".."
// pieces silently and lower-cases names it takes for MS-DOS ones). Levels 0 and 1 keep it in the
// base header, a level 1 header may name it again in its extended headers; levels 2 and 3 only
// in extended headers: 0x01 the file name, 0x02 the directory (0xFF between pieces).
std::string StoredName(const LHAFileHeader& header) {
    const std::uint8_t* raw = header.raw_data;
    const std::size_t length = header.raw_data_len;
    std::string file, directory;
    std::size_t chain = 0;
    std::size_t field = 2;
    switch (header.header_level) {
        case 0:
        case 1:
            if (length > 21 && 22 + std::size_t{raw[21]} <= length)
                file.assign(reinterpret_cast<const char*>(raw + 22), raw[21]);
            if (header.header_level == 1)
                chain = raw[0];
            break;
        case 2:
            chain = 24;
            break;
        case 3:
            chain = 28;
            field = 4;
            break;
        default:
            break;
    }
    while (chain != 0 && chain + field < length) {
        const std::size_t size = Little(raw + chain, field);
        if (size < field + 1 || size > length - chain)
            break;
        const auto* data = reinterpret_cast<const char*>(raw + chain + field + 1);
        const std::size_t dataLength = size - field - 1;
        if (raw[chain + field] == 0x01)
            file.assign(data, dataLength);
        else if (raw[chain + field] == 0x02)
            directory.assign(data, dataLength);
        chain += size;
    }
    if (!directory.empty() && directory.back() != '\xFF' && directory.back() != '/' &&
        directory.back() != '\\' && !file.empty())
        directory.push_back('/');
    std::string name = directory + file;
    if (name.empty()) {
        name = std::string(header.path != nullptr ? header.path : "") +
               (header.filename != nullptr ? header.filename : "");
    }
    return name;
}

// UTF-8 where the bytes are valid UTF-8 (archivers on Unix), else CP932 (Windows archivers).
// 0xFF is a separator in some archivers' names and occurs in neither encoding.
std::wstring DecodeName(std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), '\xFF', '/');
    return platform::IsUtf8(bytes) ? platform::FromUtf8(bytes) : platform::FromCp932(bytes);
}

FILETIME FromTicks(std::uint64_t ticks) {
    return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

void Fill(const LHAFileHeader& header, SLZHMember* member) {
    if (header.symlink_target != nullptr)
        member->Kind = LZH_MEMBER_LINK;
    else if (std::strcmp(header.compress_method, LHA_COMPRESS_TYPE_DIR) == 0)
        member->Kind = LZH_MEMBER_DIRECTORY;
    else
        member->Kind = LZH_MEMBER_FILE;
    member->StoredName = DecodeName(StoredName(header));
    if (!CArchiveControl::MemberPath(member->StoredName, &member->Path))
        member->Path.clear();
    if (LHA_FILE_HAVE_EXTRA(&header, LHA_FILE_WINDOWS_TIMESTAMPS) &&
        header.win_modification_time != 0) {
        member->LastWrite = FromTicks(header.win_modification_time);
        member->Creation =
            header.win_creation_time != 0 ? FromTicks(header.win_creation_time) : member->LastWrite;
        member->LastAccess =
            header.win_access_time != 0 ? FromTicks(header.win_access_time) : member->LastWrite;
    } else {
        // Level 0 and 1 headers hold local time, which liblhasa has turned into this already.
        member->LastWrite = platform::FileTicks::FromUnix(header.timestamp, 0).ToFileTime();
        member->Creation = member->LastWrite;
        member->LastAccess = member->LastWrite;
    }
    member->Size = member->Kind == LZH_MEMBER_FILE ? header.length : 0;
}

}  // namespace

struct CArchiveControl::Impl {
    SInput Input;
    // Declared after the stream: the reader goes first.
    std::unique_ptr<LHAInputStream, SFreeStream> Stream;
    std::unique_ptr<LHAReader, SFreeReader> Reader;
    // liblhasa's, valid until the next header is read.
    LHAFileHeader* Current = nullptr;
    LZH_MEMBER_KIND CurrentKind = LZH_MEMBER_FILE;
    std::uint64_t NextHeader = 0;
    long Members = 0;
    DWORD EndResult = ERROR_SUCCESS;  // once the listing has ended
    boost::crc_16_type Crc;
    std::uint64_t Done = 0;  // bytes of the current member handed out
    bool Complete = false;   // the current member's contents are out and checked

    DWORD Restart(std::uint64_t offset) {
        Reader.reset();
        Stream.reset();
        Current = nullptr;
        Members = 0;
        EndResult = ERROR_SUCCESS;
        Input.Error = ERROR_SUCCESS;
        Input.PastEnd = false;
        if (DWORD r = Input.File.Seek(offset); r != ERROR_SUCCESS)
            return r;
        Input.Position = offset;
        NextHeader = offset;
        Stream.reset(lha_input_stream_new(&kInputType, &Input));
        if (Stream)
            Reader.reset(lha_reader_new(Stream.get()));
        if (!Reader)
            return ERROR_NOT_ENOUGH_MEMORY;
        // Directories only as stored: no second, made-up entry for each.
        lha_reader_set_dir_policy(Reader.get(), LHA_READER_DIR_PLAIN);
        return ERROR_SUCCESS;
    }

    // After the last header: a sound archive ends with a 0 byte where the next header would
    // begin (or, with members, the file may end there). Anything else is a damaged archive:
    // truncated, a broken header, or no LZH data at all; a file that is one 0 byte is empty.
    DWORD EndOfListing() const {
        if (Input.HeaderFirstByte == 0 && (Members > 0 || Input.Size == NextHeader + 1))
            return ERROR_NO_MORE_ITEMS;
        if (Input.HeaderFirstByte == kAtEnd && Members > 0)
            return ERROR_NO_MORE_ITEMS;
        return ERROR_INVALID_DATA;
    }
};

CArchiveControl::CArchiveControl() : m_impl(std::make_unique<Impl>()) {}

CArchiveControl::~CArchiveControl() = default;

DWORD CArchiveControl::Open(const std::wstring& path) {
    Close();
    SInput& input = m_impl->Input;
    if (DWORD r = input.File.Open(path, platform::FILE_SHARE_READ); r != ERROR_SUCCESS)
        return Report(r);
    if (DWORD r = input.File.Size(&input.Size); r != ERROR_SUCCESS) {
        Close();
        return Report(r);
    }
    if (DWORD r = m_impl->Restart(0); r != ERROR_SUCCESS) {
        Close();
        return Report(r);
    }
    return Report(ERROR_SUCCESS);
}

DWORD CArchiveControl::Next(SLZHMember* member) {
    Impl& s = *m_impl;
    if (!s.Reader)
        return Report(ERROR_INVALID_HANDLE);
    if (s.EndResult != ERROR_SUCCESS)
        return Report(s.EndResult);
    for (;;) {
        s.Input.HeaderAt = s.NextHeader;
        s.Input.HeaderFirstByte = kNotRead;
        s.Current = lha_reader_next_file(s.Reader.get());
        s.Crc.reset();
        s.Done = 0;
        s.Complete = false;
        if (s.Input.Error != ERROR_SUCCESS)
            s.EndResult = s.Input.Error;
        else if (s.Input.PastEnd)
            s.EndResult = ERROR_INVALID_DATA;
        else if (s.Current == nullptr)
            s.EndResult = s.EndOfListing();
        if (s.EndResult != ERROR_SUCCESS) {
            s.Current = nullptr;
            return Report(s.EndResult);
        }
        if (lha_reader_current_is_fake(s.Reader.get()))
            continue;
        ++s.Members;
        // The whole header has been read by now, and nothing after it.
        const std::uint64_t headerEnd = s.Input.Position;
        *member = SLZHMember{};
        member->Offset = headerEnd - std::min<std::uint64_t>(s.Current->raw_data_len, headerEnd);
        s.NextHeader = headerEnd + s.Current->compressed_length;
        Fill(*s.Current, member);
        s.CurrentKind = member->Kind;
        return Report(ERROR_SUCCESS);
    }
}

DWORD CArchiveControl::Seek(std::uint64_t offset) {
    if (!m_impl->Input.File.IsOpen())
        return Report(ERROR_INVALID_HANDLE);
    return Report(m_impl->Restart(offset));
}

DWORD CArchiveControl::Read(void* buffer, std::size_t capacity, std::size_t* got) {
    *got = 0;
    Impl& s = *m_impl;
    if (s.Current == nullptr)
        return Report(ERROR_INVALID_HANDLE);
    if (s.CurrentKind != LZH_MEMBER_FILE)
        return Report(ERROR_DIRECTORY);
    if (capacity == 0)
        return Report(ERROR_INVALID_PARAMETER);
    if (s.Complete)
        return Report(ERROR_SUCCESS);
    if (s.Done == 0 && lha_decoder_for_name(s.Current->compress_method) == nullptr)
        return Report(ERROR_NOT_SUPPORTED);
    const std::size_t n = lha_reader_read(s.Reader.get(), buffer, capacity);
    if (s.Input.Error != ERROR_SUCCESS)
        return Report(s.Input.Error);
    if (n > 0) {
        s.Done += n;
        if (s.Done > s.Current->length)
            return Report(ERROR_CRC);
        s.Crc.process_bytes(buffer, n);
        *got = n;
        return Report(ERROR_SUCCESS);
    }
    if (s.Done != s.Current->length || s.Crc.checksum() != s.Current->crc)
        return Report(ERROR_CRC);
    s.Complete = true;
    return Report(ERROR_SUCCESS);
}

void CArchiveControl::Close() {
    m_impl->Reader.reset();
    m_impl->Stream.reset();
    m_impl->Current = nullptr;
    m_impl->Input.File.Close();
    m_impl->Input = SInput{};
}

bool CArchiveControl::MemberPath(std::wstring_view stored, std::wstring* path) {
    auto isSeparator = [](wchar_t c) { return c == L'/' || c == L'\\'; };
    if (stored.empty() || isSeparator(stored.front()) ||
        stored.find(L'\0') != std::wstring_view::npos)
        return false;
    // A drive ("C:") is as absolute as a leading separator on the system that wrote it.
    if (stored.size() >= 2 && stored[1] == L':' &&
        ((stored[0] >= L'A' && stored[0] <= L'Z') || (stored[0] >= L'a' && stored[0] <= L'z')))
        return false;
    std::wstring out;
    for (std::size_t begin = 0; begin <= stored.size();) {
        std::size_t end = begin;
        while (end < stored.size() && !isSeparator(stored[end]))
            ++end;
        const std::wstring_view piece = stored.substr(begin, end - begin);
        if (piece == L"..")
            return false;
        if (!piece.empty() && piece != L".") {
            if (!out.empty())
                out.push_back(platform::kPathSeparator);
            out.append(piece);
        }
        begin = end + 1;
    }
    if (out.empty())
        return false;
    *path = std::move(out);
    return true;
}
