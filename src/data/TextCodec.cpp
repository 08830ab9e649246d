#include "TextCodec.h"

#include "Errors.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

constexpr char kGbkName[] = "GB18030";

// The scrambling key: ten lowercase letters, none with an ASCII code divisible by 10,
// so every byte really changes. Changing it makes every stored secret unreadable.
constexpr char kScrambleKey[] = "harbourkey";
constexpr int kScrambleKeyLen = 10;

constexpr bool KeyIsUsable()
{
    for (int n = 0; n < kScrambleKeyLen; ++n) {
        const char c = kScrambleKey[n];
        if (c < 'a' || c > 'z' || static_cast<unsigned char>(c) % 10 == 0)
            return false;
    }
    return kScrambleKey[kScrambleKeyLen] == '\0';
}
static_assert(KeyIsUsable(), "scramble key must be ten lowercase letters, no code divisible by 10");

} // namespace

QByteArray ToGbk(const QString& text)
{
    QStringEncoder encoder(kGbkName);
    if (!encoder.isValid())
        throw EqdError(QStringLiteral("系统缺少GBK编码支持,无法转换文字."));
    return encoder.encode(text);
}

QString FromGbk(const QByteArray& bytes)
{
    QStringDecoder decoder(kGbkName, QStringDecoder::Flag::Stateless);
    if (!decoder.isValid())
        throw EqdError(QStringLiteral("系统缺少GBK编码支持,无法转换文字."));
    return decoder.decode(bytes);
}

QString FromUtf8OrGbk(const QByteArray& bytes)
{
    // Stateless: a cut-off sequence at the end counts as an error instead of being held back.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return FromGbk(bytes);
}

QByteArray ScrambleText(const QByteArray& bytes)
{
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        const qsizetype i = n + 1;                           // position counted from 1
        const int k = static_cast<int>(i % kScrambleKeyLen) + 1; // 1-based key letter
        const auto mask = static_cast<unsigned char>(kScrambleKey[k - 1]) % 10;
        out[n] = static_cast<char>(static_cast<unsigned char>(bytes[n]) ^ mask);
    }
    return out;
}

QByteArray ScrambleString(const QString& text) { return ScrambleText(ToGbk(text)); }

QString UnscrambleString(const QByteArray& bytes) { return FromGbk(ScrambleText(bytes)); }
