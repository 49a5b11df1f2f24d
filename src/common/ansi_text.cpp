// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ansi_text.h"

#include <iconv.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace vantrel {
namespace {

// One converter per direction, loaded on first use; iconv descriptors are not
// thread-safe, but the program converts on its one interface thread. The
// mutex keeps tests honest.
class Converter {
 public:
  // The order is target first, as in iconv_open. The pointers are kept and the names not copied,
  // so they must outlive the converter; Codec passes string literals.
  Converter(const char* to, const char* from) : to_(to), from_(from) {}
  ~Converter() { drop(); }

  // Goes back to the unloaded state, so the next load() calls the loader again; a converter that
  // was not loaded stays as it is.
  void drop() {
    if (loaded()) iconv_close(cd_);
    cd_ = kNone;
  }

  // Loads the converter unless it is loaded; false, with the reason, when the
  // loader fails.
  bool load(CodecLoader loader, std::string* why = nullptr) {
    if (loaded()) return true;
    // Cleared so that a loader that fails without setting errno does not report the reason of some
    // earlier error.
    errno = 0;
    // A failure leaves cd_ at kNone and is not remembered, so each later conversion that needs
    // this converter tries again.
    cd_ = loader(to_, from_);
    if (loaded()) return true;
    const int err = errno;
    if (why)
      *why = std::string("iconv cannot convert ") + from_ + " to " + to_ +
             (err != 0 ? std::string(": ") + std::strerror(err) : std::string());
    return false;
  }

  // Converts `in` (the converter loaded); on a character the target cannot
  // hold, or one cut off at the end, calls on_bad with the remaining input,
  // which returns how many bytes to skip (0 = stop there). Returns how many
  // bytes were left unconverted.
  template <typename OnBad>
  size_t convert(std::string_view in, std::string& out, OnBad on_bad) {
    // Puts the descriptor back in its initial state, since the previous conversion may have
    // stopped in the middle of its text.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv takes a non-const pointer but does not write to the input.
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    char buf[4096];
    while (left > 0) {
      char* dst = buf;
      size_t room = sizeof buf;
      size_t r = iconv(cd_, &src, &left, &dst, &room);
      // Appended before the error is looked at: whatever was converted ahead of a bad character is
      // already in buf, and on_bad must add its replacement after it.
      out.append(buf, dst - buf);
      if (r == static_cast<size_t>(-1)) {
        // Only the 4096-byte buffer was full. src and left have moved on, so the next round
        // continues where this one ended.
        if (errno == E2BIG) continue;
        size_t skip = on_bad(std::string_view(src, left), out);
        if (skip == 0) return left;
        src += skip;
        left -= skip;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
      }
    }
    return 0;
  }

 private:
  // iconv_open's own failure value doubles as "not loaded", so a loader's result can be stored in
  // cd_ unchecked.
  static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);
  bool loaded() const { return cd_ != kNone; }

  const char* to_;
  const char* from_;
  iconv_t cd_ = kNone;
};

// One mutex guards the loader and all five converters.
struct Codec {
  std::mutex mu;
  CodecLoader load = iconv_open;
  Converter to_utf8{"UTF-8", "WINDOWS-1252"};
  Converter from_utf8{"WINDOWS-1252", "UTF-8"};
  Converter to_utf16{"UTF-16LE", "WINDOWS-1252"};
  Converter utf16le{"UTF-8", "UTF-16LE"};
  Converter utf16be{"UTF-8", "UTF-16BE"};

  void drop() {
    for (Converter* c : {&to_utf8, &from_utf8, &to_utf16, &utf16le, &utf16be}) c->drop();
  }
};

Codec& TheCodec() {
  // Built on the first call; the language makes that initialization happen once even when threads
  // race for it.
  static Codec codec;
  return codec;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// What a conversion came to: done (`left` bytes at the end unconverted, where
// the handler stopped), or no converter.
struct Converted {
  bool codec = true;
  size_t left = 0;
};

// ASCII is the same bytes in Windows-1252 and UTF-8 and needs no converter at
// all (`ascii_same`); UTF-16 always does.
template <typename OnBad>
Converted Convert(Converter Codec::*which, std::string_view in, std::string& out, OnBad on_bad,
                  bool ascii_same = true) {
  // Taken before the lock and the loader, so ASCII text converts even on a system where iconv has
  // no Windows-1252.
  if (ascii_same && IsAscii(in)) {
    out.append(in);
    return {};
  }
  Codec& codec = TheCodec();
  // Held while on_bad runs, so a handler must not call a function that converts: the mutex is not
  // recursive and the thread would block on itself.
  std::lock_guard<std::mutex> lock(codec.mu);
  Converter& c = codec.*which;
  // Nothing has been added to `out` here; the caller sees codec == false and supplies its own
  // fallback.
  if (!c.load(codec.load)) return {false, in.size()};
  return {true, c.convert(in, out, on_bad)};
}

// Does not check for surrogates or values above 0x10FFFF; the callers here pass byte values, ASCII
// or U+FFFD. For example, 0x20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16Le(std::string& out, char16_t unit) {
  out += static_cast<char>(unit & 0xFF);
  out += static_cast<char>(unit >> 8);
}

// The five bytes Windows-1252 leaves undefined travel as the C1 controls of
// the same value.
bool IsUndefinedInCodePage(char32_t cp) { return cp == 0x81 || cp == 0x8D || cp == 0x8F || cp == 0x90 || cp == 0x9D; }

// The first half of a UTF-16 pair, which needs a unit from DC00 to DFFF after it.
bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }

}  // namespace

// Returns the length of the character at `i`, 1 to 4, and sets cp; returns 0 and leaves cp alone
// when the bytes are malformed or cut off. `i` must be below s.size().
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b = static_cast<unsigned char>(s[i]);
  size_t len;
  char32_t v;
  if (b < 0x80) {
    cp = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    // Leads start at C2 because C0 and C1 could begin only overlong forms of ASCII; the F4 limit
    // further down keeps out leads that lie beyond Unicode.
    len = 2, v = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, v = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, v = b & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    v = (v << 6) | (c & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 is an overlong 0, ED A0 80 is the
  // surrogate D800, and F4 90 80 80 is 0x110000.
  if ((len == 3 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) || (len == 4 && (v < 0x10000 || v > 0x10FFFF)))
    return 0;
  cp = v;
  return len;
}

// Applies the rules of Utf8Sequence a byte at a time with the state in members, so a character may
// be split between two calls. One bad byte makes the whole text invalid for good. A text that ends
// inside a character leaves need_ above 0 with valid_ still true.
void Utf8Check::Feed(std::string_view bytes) {
  for (const char ch : bytes) {
    if (!valid_) return;
    const auto c = static_cast<unsigned char>(ch);
    if (need_ == 0) {
      if (c < 0x80) continue;
      // Set by the first byte outside ASCII, even if that byte then proves invalid.
      high_ = true;
      if (c >= 0xC2 && c <= 0xDF) {
        need_ = 1, len_ = 2, cp_ = c & 0x1F;
      } else if (c >= 0xE0 && c <= 0xEF) {
        need_ = 2, len_ = 3, cp_ = c & 0x0F;
      } else if (c >= 0xF0 && c <= 0xF4) {
        need_ = 3, len_ = 4, cp_ = c & 0x07;
      } else {
        valid_ = false;
      }
      continue;
    }
    if ((c & 0xC0) != 0x80) {
      valid_ = false;
      return;
    }
    cp_ = (cp_ << 6) | (c & 0x3F);
    // The decrement stands first so that it runs for every continuation byte; the range test
    // applies only once the last one has arrived and cp_ is complete.
    if (--need_ == 0 && ((len_ == 3 && (cp_ < 0x800 || (cp_ >= 0xD800 && cp_ <= 0xDFFF))) ||
                         (len_ == 4 && (cp_ < 0x10000 || cp_ > 0x10FFFF))))
      valid_ = false;
  }
}

// Loads the three converters that read or write Windows-1252 and stops at the first that fails,
// whose reason is then in `why`. The two that turn UTF-16 into UTF-8 are not tried.
Status AnsiCodecStatus() {
  Codec& codec = TheCodec();
  std::lock_guard<std::mutex> lock(codec.mu);
  std::string why;
  if (codec.to_utf8.load(codec.load, &why) && codec.from_utf8.load(codec.load, &why) &&
      codec.to_utf16.load(codec.load, &why))
    return Status::Ok();
  return Status::Error("the system cannot convert Windows-1252 text (" + why + ").");
}

void SetCodecLoader(CodecLoader loader) {
  Codec& codec = TheCodec();
  std::lock_guard<std::mutex> lock(codec.mu);
  // A null loader restores iconv_open.
  codec.load = loader ? loader : iconv_open;
  // Without this, converters already loaded would stay in use, as load() returns early for them.
  codec.drop();
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  out.reserve(ansi.size());
  const Converted done = Convert(&Codec::to_utf8, ansi, out, [](std::string_view rest, std::string& o) -> size_t {
    // A byte the converter rejects becomes the code point of the same value, so 0x81 is written as
    // C2 81, and Utf8ToAnsi turns it back.
    AppendUtf8(o, static_cast<unsigned char>(rest[0]));
    return 1;
  });
  // Without a converter ASCII is kept and each other byte becomes U+FFFD. `out` is still empty
  // here, so nothing is written twice.
  if (!done.codec)
    for (char c : ansi) AppendUtf8(out, static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : 0xFFFD);
  return out;
}

// All or nothing: the first character that does not fit gives nullopt and, where `bad` is not
// null, is stored there.
std::optional<std::string> Utf8ToAnsi(std::string_view utf8, std::string* bad) {
  std::string out;
  out.reserve(utf8.size());
  auto first_bad = [bad](std::string_view rest) {
    char32_t cp = 0;
    const size_t len = Utf8Sequence(rest, 0, cp);
    // A malformed sequence has length 0; one byte is reported then, so that `bad` is not left
    // empty.
    if (bad) *bad = std::string(rest.substr(0, len ? len : 1));
  };
  const Converted done = Convert(&Codec::from_utf8, utf8, out, [&](std::string_view rest, std::string& o) -> size_t {
    char32_t cp = 0;
    const size_t len = Utf8Sequence(rest, 0, cp);
    if (len == 2 && IsUndefinedInCodePage(cp)) {
      o += static_cast<char>(cp);
      return len;
    }
    first_bad(rest);
    return 0;
  });
  if (!done.codec) {
    // The loop needs no bound: pure ASCII returns from Convert before a converter is asked for, so
    // a byte of 0x80 or more must exist to stop it.
    size_t i = 0;
    while (static_cast<unsigned char>(utf8[i]) < 0x80) ++i;
    first_bad(utf8.substr(i));
  }
  if (!done.codec || done.left > 0) return std::nullopt;
  return out;
}

int32_t AppendUtf8AsAnsi(std::string& out, std::string_view utf8, char stand_in) {
  int32_t replaced = 0;
  const Converted done = Convert(&Codec::from_utf8, utf8, out, [&](std::string_view rest, std::string& o) -> size_t {
    char32_t cp = 0;
    const size_t len = Utf8Sequence(rest, 0, cp);
    if (len == 2 && IsUndefinedInCodePage(cp)) {
      o += static_cast<char>(cp);
    } else {
      o += stand_in;
      ++replaced;
    }
    return len ? len : 1;
  });
  if (!done.codec) {
    for (size_t i = 0; i < utf8.size();) {
      char32_t cp = 0;
      const size_t len = Utf8Sequence(utf8, i, cp);
      if (len == 1) {
        out += utf8[i];
      } else {
        out += stand_in;
        ++replaced;
      }
      i += len ? len : 1;
    }
  }
  return replaced;
}

std::u16string AnsiToUtf16(std::string_view ansi) {
  std::string le;
  le.reserve(2 * ansi.size());
  // The closing `false` turns off the ASCII shortcut, since "A" is the two bytes 41 00 in UTF-16.
  const Converted done = Convert(
      &Codec::to_utf16, ansi, le,
      [](std::string_view rest, std::string& o) -> size_t {
        AppendUtf16Le(o, static_cast<unsigned char>(rest[0]));
        return 1;
      },
      false);
  if (!done.codec) {
    le.clear();
    for (char c : ansi)
      AppendUtf16Le(le, static_cast<unsigned char>(c) < 0x80 ? static_cast<unsigned char>(c) : 0xFFFD);
  }
  // Units are put together from byte pairs by shifting, so the result does not depend on the byte
  // order of the machine.
  std::u16string out(le.size() / 2, u'\0');
  for (size_t k = 0; k < out.size(); ++k)
    out[k] =
        static_cast<char16_t>(static_cast<unsigned char>(le[2 * k]) | static_cast<unsigned char>(le[2 * k + 1]) << 8);
  return out;
}

// Works on a text that arrives in pieces: the return value is how many bytes at the end were not
// used, and the caller must put them in front of the next piece. With `last` set there is no next
// piece and the result is 0.
size_t AppendUtf16AsUtf8(std::string& out, std::string_view utf16, Utf16Order order, bool last) {
  const bool big = order == Utf16Order::BigEndian;
  auto unit = [big](std::string_view s, size_t at) {
    const auto a = static_cast<unsigned char>(s[at]), b = static_cast<unsigned char>(s[at + 1]);
    return static_cast<char16_t>(big ? (a << 8 | b) : (b << 8 | a));
  };
  // A unit cut off, or a high surrogate whose pair is still to come, waits;
  // any other surrogate without its pair is U+FFFD.
  auto on_bad = [&](std::string_view rest, std::string& o) -> size_t {
    // With four bytes at hand a rejected high surrogate has a wrong partner. Only its own two
    // bytes are skipped, so D800 0041 gives U+FFFD and then "A".
    if (rest.size() < 2 || (IsHighSurrogate(unit(rest, 0)) && rest.size() < 4)) return 0;
    AppendUtf8(o, 0xFFFD);
    return 2;
  };
  Converted done = Convert(big ? &Codec::utf16be : &Codec::utf16le, utf16, out, on_bad, false);
  if (!done.codec) {
    size_t at = 0;
    // Here each unit stands alone: a surrogate pair becomes two U+FFFD, and at most one odd byte
    // is left over.
    for (; at + 1 < utf16.size(); at += 2) {
      const char16_t u = unit(utf16, at);
      AppendUtf8(out, u < 0x80 ? char32_t{u} : char32_t{0xFFFD});
    }
    done.left = utf16.size() - at;
  }
  if (!last || done.left == 0) return done.left;
  // The end of the text: a high surrogate stands alone, an odd byte is dropped.
  if (done.left >= 2) AppendUtf8(out, 0xFFFD);
  return 0;
}

char AnsiUpperChar(char c) {
  auto b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  // These letters lie 32 above their capitals, as E9 does above C9. F7 is the division sign, and
  // 32 below it is the multiplication sign, so it must stay.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 32);
  switch (b) {
    case 0x9A: return static_cast<char>(0x8A);  // š
    case 0x9C: return static_cast<char>(0x8C);  // œ
    case 0x9E: return static_cast<char>(0x8E);  // ž
    case 0xFF: return static_cast<char>(0x9F);  // ÿ
    default: return c;
  }
}

namespace {
// Filled once from AnsiUpperChar, so the table cannot disagree with it.
const std::array<char, 256>& UpperTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = AnsiUpperChar(static_cast<char>(i));
    return t;
  }();
  return table;
}
}  // namespace

// dst may be the same as src, as in AnsiUpper, because each block is loaded before it is stored.
// Returns the end of the output and writes no terminator.
char* AnsiUpperCopy(char* dst, const char* src, size_t n) {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes at a time, the same rule as AnsiUpperChar: a-z and the
  // accented letters 0xE0-0xFE but 0xF7 lose 0x20, the s/oe/z carons 0x10,
  // and 0xFF becomes 0x9F. Signed byte compares: 0x80-0xFF are negative.
  const __m128i a1 = _mm_set1_epi8('a' - 1), z1 = _mm_set1_epi8('z' + 1);
  const __m128i e0 = _mm_set1_epi8(static_cast<char>(0xE0 - 1)), ff = _mm_set1_epi8(static_cast<char>(0xFF));
  const __m128i f7 = _mm_set1_epi8(static_cast<char>(0xF7));
  const __m128i c9a = _mm_set1_epi8(static_cast<char>(0x9A)), c9c = _mm_set1_epi8(static_cast<char>(0x9C)),
                c9e = _mm_set1_epi8(static_cast<char>(0x9E));
  const __m128i x20 = _mm_set1_epi8(0x20), x10 = _mm_set1_epi8(0x10), x60 = _mm_set1_epi8(0x60);
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(x, a1), _mm_cmplt_epi8(x, z1));
    // As signed values, "above DF and below zero" covers E0 to FF; F7 is then taken out, and so is
    // FF, which has its own distance.
    const __m128i accented =
        _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(x, f7), _mm_cmpeq_epi8(x, ff)),
                         _mm_and_si128(_mm_cmpgt_epi8(x, e0), _mm_cmplt_epi8(x, _mm_setzero_si128())));
    const __m128i caron =
        _mm_or_si128(_mm_cmpeq_epi8(x, c9a), _mm_or_si128(_mm_cmpeq_epi8(x, c9c), _mm_cmpeq_epi8(x, c9e)));
    // The three groups share no byte, so OR puts at most one distance in each place: 0x20, 0x10 or
    // 0x60 (FF - 60 = 9F). All other bytes subtract 0.
    __m128i sub = _mm_and_si128(_mm_or_si128(lower, accented), x20);
    sub = _mm_or_si128(sub, _mm_and_si128(caron, x10));
    sub = _mm_or_si128(sub, _mm_and_si128(_mm_cmpeq_epi8(x, ff), x60));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_sub_epi8(x, sub));
  }
#endif
  const auto& up = UpperTable();
  // The last bytes short of a block of sixteen, or the whole text without SSE2.
  for (; i < n; ++i) dst[i] = up[static_cast<unsigned char>(src[i])];
  return dst + n;
}

std::string AnsiUpper(std::string_view ansi) {
  std::string out(ansi);
  AnsiUpperCopy(out.data(), out.data(), out.size());
  return out;
}

// Orders by upper-cased byte value, unsigned, and not by the rules of a language: C9 (É) comes
// after Z. When one text begins the other, the shorter comes first, so "Art" is before "ARTIST".
int AnsiCompareNoCase(std::string_view a, std::string_view b) {
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(AnsiUpperChar(a[i]));
    auto y = static_cast<unsigned char>(AnsiUpperChar(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Strips spaces only; a NUL or tab at the end counts as text. An all-blank field gives 0.
size_t BlankTrimmedLength(const char* p, size_t n) {
  size_t e = n;
#if defined(__SSE2__)
  // The notes field is 1000 characters wide and mostly blank: 64 bytes a step
  // over the blank run, then sixteen to find where it starts.
  const __m128i blanks = _mm_set1_epi8(' ');
  auto load = [p](size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  while (e >= 64) {
    const __m128i all =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(e - 16), blanks), _mm_cmpeq_epi8(load(e - 32), blanks)),
                      _mm_and_si128(_mm_cmpeq_epi8(load(e - 48), blanks), _mm_cmpeq_epi8(load(e - 64), blanks)));
    // A block that holds some text is left to the steps of sixteen. With ten characters in a field
    // of 1000, fifteen steps bring e down to 40.
    if (_mm_movemask_epi8(all) != 0xFFFF) break;
    e -= 64;
  }
  while (e >= 16) {
    const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(load(e - 16), blanks))) & 0xFFFFu;
    // The highest set bit is the last byte that is not blank. Going on from 40, bytes 24 to 39 are
    // blank, then 8 to 23 have bits 0 and 1 set, giving 8 + 1 + 1 = 10. The test for 0 must come
    // first, as __builtin_clz(0) is undefined.
    if (other != 0) return e - 16 + static_cast<size_t>(31 - __builtin_clz(other)) + 1;
    e -= 16;
  }
#else
  constexpr uint64_t kBlanks = 0x2020202020202020ull;
  while (e >= 8) {
    uint64_t w;
    // memcpy allows a read from any address, and eight equal bytes make the same word in either
    // byte order.
    std::memcpy(&w, p + e - 8, 8);
    if (w != kBlanks) break;
    e -= 8;
  }
#endif
  while (e > 0 && p[e - 1] == ' ') --e;
  return e;
}

namespace {
// For each upper-case form, the one other byte that upper-cases to it (the byte
// itself where there is none).
const std::array<char, 256>& LowerTwinTable() {
  static const std::array<char, 256> table = [] {
    std::array<char, 256> t{};
    for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<char>(i);
    for (int i = 0; i < 256; ++i) {
      const auto u = static_cast<unsigned char>(AnsiUpperChar(static_cast<char>(i)));
      // Only the slots of upper-case forms change: slot "E" gets "e", while slot "e" keeps itself.
      // No two lower-case bytes share a capital, so nothing is overwritten.
      if (u != i) t[u] = static_cast<char>(i);
    }
    return t;
  }();
  return table;
}

// `text` must have upper_key.size() readable bytes; the callers check that. The key must already
// be in upper case, since only the text is folded.
bool EqualNoCaseAt(const char* text, std::string_view upper_key, size_t from) {
  const auto& up = UpperTable();
  for (size_t j = from; j < upper_key.size(); ++j)
    if (up[static_cast<unsigned char>(text[j])] != upper_key[j]) return false;
  return true;
}
}  // namespace

char AnsiLowerTwin(char upper) { return LowerTwinTable()[static_cast<unsigned char>(upper)]; }

// The length test comes first and guards the reads; an empty key matches every text.
bool AnsiStartsWithNoCase(std::string_view text, std::string_view upper_key) {
  return text.size() >= upper_key.size() && EqualNoCaseAt(text.data(), upper_key, 0);
}

bool AnsiContainsNoCase(std::string_view text, std::string_view upper_key) {
  const size_t k = upper_key.size();
  if (k == 0) return true;
  // Must come before the subtraction, which would wrap round to a huge value for a key longer than
  // the text.
  if (k > text.size()) return false;
  const size_t last = text.size() - k;  // the last place a match can start
  const char* t = text.data();
  const auto& up = UpperTable();
  const auto& twin = LowerTwinTable();
  // Looking for both forms of the first byte saves folding the text itself.
  const char c0 = upper_key[0], l0 = twin[static_cast<unsigned char>(c0)];
  size_t i = 0;
#if defined(__SSE2__)
  // Places where the first two key bytes match (one byte when the key has
  // one), sixteen places a step; each candidate is then checked in full.
  // Every load stays within the text: a step covers places i..i+15 <= last,
  // and reads up to i+16 <= last+1 < text.size() only when k >= 2.
  const __m128i a0 = _mm_set1_epi8(c0), b0 = _mm_set1_epi8(l0);
  // For a key of one byte c1 is a mere filler; the second comparison is skipped then.
  const char c1 = k > 1 ? upper_key[1] : 0, l1 = twin[static_cast<unsigned char>(c1)];
  const __m128i a1 = _mm_set1_epi8(c1), b1 = _mm_set1_epi8(l1);
  for (; i + 15 <= last; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(x, a0), _mm_cmpeq_epi8(x, b0));
    if (k > 1) {
      const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + 1));
      hit = _mm_and_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(y, a1), _mm_cmpeq_epi8(y, b1)));
    }
    // One bit for each candidate place, taken from left to right: for 10100 in binary places 2 and
    // 4 are tried, as m & (m - 1) clears the lowest bit.
    for (unsigned m = static_cast<unsigned>(_mm_movemask_epi8(hit)); m != 0; m &= m - 1)
      if (EqualNoCaseAt(t + i + static_cast<size_t>(__builtin_ctz(m)), upper_key, 0)) return true;
  }
#endif
  // Tries the starting places the blocks did not cover, at most fifteen after the SSE2 loop. The
  // first byte is compared here, so the check goes on from 1.
  for (; i <= last; ++i)
    if (up[static_cast<unsigned char>(t[i])] == c0 && EqualNoCaseAt(t + i, upper_key, 1)) return true;
  return false;
}

// The trimmed results are views into the caller's text, which must outlive them.
std::string_view TrimRight(std::string_view s) { return s.substr(0, BlankTrimmedLength(s.data(), s.size())); }
std::string_view TrimLeft(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}
// With the right side done first, an all-blank text is already empty when TrimLeft gets it.
std::string_view Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

}  // namespace vantrel
