// The proxy password's forms: adapter address, key shuffle, hash, scramble, line escapes.
#include "platform/proxy_password.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

using namespace proxypassword;

namespace {

// An ASSERT failure here returns only from this helper: the calling test goes on with the file
// missing or empty, and the later expectations report it.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A fake /sys/class/net: name, type, address.
struct Interface {
    // Becomes the subfolder's name; name order, not creation order, decides which interface wins.
    const char* name;
    // Written to the "type" file; the cases use 772 to mark a loopback whatever its name.
    const char* type;
    // A null pointer leaves the "address" file out entirely.
    const char* address;
};

// Each value is written with a trailing newline, as the kernel's files have. The returned folder
// is what adapterAddressText is pointed at instead of the system one.
QString netFolder(const QTemporaryDir& tmp, const std::vector<Interface>& interfaces) {
    for (const Interface& i : interfaces) {
        const QString folder = tmp.path() + QLatin1Char('/') + QLatin1String(i.name);
        QDir().mkpath(folder);
        writeFile(folder + QStringLiteral("/type"), QByteArray(i.type) + '\n');
        if (i.address) writeFile(folder + QStringLiteral("/address"), QByteArray(i.address) + '\n');
    }
    return tmp.path();
}

}  // namespace

// Expected rule: take the first interface in name order whose type is not 772 and whose address
// reads as at least six non-zero bytes. Give those six bytes as upper-case hex without colons, and
// the no-adapter text if nothing qualifies.
TEST(ProxyPassword, AdapterAddressIsTheFirstRealInterfaceInNameOrder) {
    struct Case {
        const char* what;
        std::vector<Interface> interfaces;
        QString expected;
    };
    const QString none = QString::fromLatin1(kNoAdapterText);
    const std::vector<Case> cases = {
        {"nothing", {}, none},
        {"only loopback", {{"lo", "772", "00:00:00:00:00:00"}}, none},
        {"one card", {{"eth0", "1", "0a:1b:2c:3d:4e:5f"}}, "0A1B2C3D4E5F"},
        {"name order, not creation order",
         {{"wlan0", "1", "aa:aa:aa:aa:aa:aa"}, {"enp3s0", "1", "02:00:00:00:00:01"}},
         "020000000001"},
        {"zero address skipped",
         {{"dummy0", "1", "00:00:00:00:00:00"}, {"eth1", "1", "de:ad:be:ef:00:01"}},
         "DEADBEEF0001"},
        {"loopback by its type under another name",
         {{"a-loop", "772", "11:22:33:44:55:66"}, {"b", "1", "66:55:44:33:22:11"}},
         "665544332211"},
        {"no address file, unreadable or short address",
         {{"tun0", "65534", nullptr}, {"x", "1", "zz:00:00:00:00:00"}, {"y", "1", "01:02"}},
         none},
        {"longer addresses give their first six bytes",
         {{"ib0", "32", "80:00:02:08:fe:80:00:00:00:00:00:00"}},
         "80000208FE80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh temporary folder per case keeps interfaces of one case out of the next.
        QTemporaryDir tmp;
        EXPECT_EQ(adapterAddressText(netFolder(tmp, c.interfaces)), c.expected);
    }
    // The no-adapter text is pinned to 13 characters. A folder that does not exist gives the same
    // text rather than an error.
    EXPECT_EQ(none.size(), 13);
    EXPECT_EQ(adapterAddressText(QStringLiteral("/nonexistent/net")), none);
}

TEST(ProxyPassword, ShuffleKeyOfKnownTexts) {
    // Texts of up to four characters come back unchanged; longer ones are reordered, as "abcdef" →
    // "edcfba" shows.
    const std::vector<std::pair<QString, QString>> cases = {
        {"", ""},
        {"a", "a"},
        {"abc", "abc"},
        {"abcd", "abcd"},
        {"abcdef", "edcfba"},
        {"0123456789AB", "9246758013AB"},
        {"TEMBROLA-0000", "L000OM-BRAE0T"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(shuffleKey(in), out) << in.toStdString();
}

TEST(ProxyPassword, KeyHashIsMurmurHash2WithOurSeed) {
    // Even the empty text must hash to the non-zero value given. The Cyrillic row checks that the
    // text is hashed as its UTF-8 bytes, not as UTF-16.
    const std::vector<std::pair<QString, quint32>> cases = {
        {"", 0x88a32481u},
        {"a", 0x77120db3u},
        {"ab", 0x786b317au},
        {"abc", 0x24fc47b1u},
        {"abcd", 0x26fe7950u},
        {"0A1B2C3D4E5F", 0xcaceb1b0u},
        {"TEMBROLA-0000", 0x33df5960u},
        {QStringLiteral("Пароль"), 0x8af6d776u},  // hashed as UTF-8
    };
    for (const auto& [text, hash] : cases) EXPECT_EQ(keyHash(text), hash) << text.toStdString();
}

TEST(ProxyPassword, ScrambleTwiceGivesTheDataBack) {
    QByteArray every;
    // All 256 byte values, so high bytes and NUL are scrambled too.
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    for (const QString& key : {QString(), QStringLiteral("L000OM-BRAE0T"), QStringLiteral("k")}) {
        for (int len = 0; len <= 9; ++len) {
            // Slices start at 250 - 3·len, e.g. len 9 takes bytes 223..231, so each length tests
            // different bytes near the top of the range.
            const QByteArray data = every.mid(250 - len * 3, len);
            const QByteArray once = scrambleText(data, key);
            EXPECT_EQ(once.size(), data.size());
            // Only non-empty data must change; empty input must stay empty.
            if (len > 0) {
                EXPECT_NE(once, data);
            }
            EXPECT_EQ(scrambleText(once, key), data);
        }
        // Scrambling is its own inverse, also for the full 256-byte run and for the null key.
        EXPECT_EQ(scrambleText(scrambleText(every, key), key), every);
    }
    // Another key gives other bytes.
    EXPECT_NE(scrambleText("secret", QStringLiteral("a")),
              scrambleText("secret", QStringLiteral("b")));
}

// The whole chain against values worked out apart from this code (from the routines'
// description): a computer whose one card has the address 0a:1b:2c:3d:4e:5f, a login and a
// password, and the exact PasswordProxy line written for them.
TEST(ProxyPassword, StoredLineOfAKnownComputerLoginAndPassword) {
    QTemporaryDir tmp;
    // One card, so the key chain is fixed: address → shuffled key → scramble.
    const QString address = adapterAddressText(netFolder(tmp, {{"eth0", "1", "0a:1b:2c:3d:4e:5f"}}));
    ASSERT_EQ(address, "0A1B2C3D4E5F");
    const QString key = shuffleKey(address);
    EXPECT_EQ(key, "E123DC40AB5F");
    struct Case {
        QByteArray password, line;
    };
    const std::vector<Case> cases = {
        {"s3cret:p@ss", QByteArray::fromHex("33a55e1625e20714ecdfdf")},
        // Scrambles to a line feed, a NUL, a blank and the line-feed mark: all four escaped.
        {QByteArray::fromHex("4a961dd2"), QByteArray::fromHex("b6207f737f62")},
    };
    for (const Case& c : cases) {
        const QByteArray inMemory = xorWithLoginLength(c.password, QByteArray("proxyuser").size());
        EXPECT_EQ(escapeStoredPassword(scrambleText(inMemory, key)).toHex(), c.line.toHex());
        EXPECT_EQ(xorWithLoginLength(scrambleText(unescapeStoredPassword(c.line), key), 9),
                  c.password);
    }
}

TEST(ProxyPassword, XorWithLoginLength) {
    // Each byte is XORed with the length modulo 256. Thus 0 and 256 change nothing, and 1 flips
    // the low bit ('a' 0x61 → '`' 0x60, 'b' ↔ 'c').
    EXPECT_EQ(xorWithLoginLength("abc", 0), "abc");
    EXPECT_EQ(xorWithLoginLength("abc", 256), "abc");
    EXPECT_EQ(xorWithLoginLength("abc", 1), "`cb");
    EXPECT_EQ(xorWithLoginLength(xorWithLoginLength("p@ss", 5), 5), "p@ss");
    // 261 acts like 5, so the byte 0x05 becomes 0.
    EXPECT_EQ(xorWithLoginLength(QByteArray("\x05", 1), 261), QByteArray(1, '\0'));
}

TEST(ProxyPassword, StoredLineEscapes) {
    struct Case {
        QByteArray scrambled, line;
    };
    // The table's pairs give the rules. A line feed becomes 0xb6 and NUL becomes a blank. A blank,
    // 0xb6, CR and 0x7f itself each become 0x7f followed by 's', 'b', 'r' or 0x7f, so each escaped
    // line unescapes to one input.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {QByteArray("a\nb", 3),
         "a\xb6"
         "b"},
        {QByteArray("a\0b", 3), "a b"},
        {"a b", "a\x7fsb"},
        {"a\xb6",
         "a\x7f"
         "b"},
        {"\r", "\x7fr"},
        {"\x7f", "\x7f\x7f"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(escapeStoredPassword(c.scrambled), c.line) << c.line.toHex().toStdString();
        EXPECT_EQ(unescapeStoredPassword(c.line), c.scrambled);
    }
    QByteArray every;
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    // Two copies of every byte value check that runs of the special bytes still escape and come
    // back exactly.
    const QByteArray line = escapeStoredPassword(every + every);
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_FALSE(line.contains('\r'));
    EXPECT_FALSE(line.contains('\0'));
    EXPECT_EQ(unescapeStoredPassword(line), every + every);
}
