/*
 * Checks the base64url codec and the signed identity tokens built on it, by issuing a token for
 * fixed claims and verifying it under altered conditions. A token is two base64url parts joined by
 * a dot: the claims as JSON, then an HMAC-SHA256 of the encoded first part. The current time is
 * passed in as a number, so expiry can be tested to the second without a clock. SignIndependently
 * builds the same format straight from OpenSSL, which pins the wire format and lets the tests sign
 * JSON that IssueIdToken would not produce.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <span>
#include <string>
#include <vector>

#include "engine/services/base64_url.h"
#include "engine/services/id_token.h"

namespace engine {
namespace {

constexpr std::int64_t kIssued = 1'700'000'000;
// The expiry comes to 1700003600, which the JSON literal in IsPlainHmacSha256OverTheEncodedClaims
// repeats, so the two must change together.
const IdTokenClaims kClaims{"p1001", "ana@example.org", kIssued, kIssued + 3600};
const char kSecret[] = "test-secret-one";

TEST(Base64Url, RoundTripsEveryTailLengthAndRefusesOtherForms) {
    for (const std::string& text :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\xff\xfe\x00z", 4)}) {
        const auto decoded = Base64UrlDecode(Base64UrlEncode(text));
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);
    }
    // The bits 11111011 11111111 split into 62, 63 and 60 (the last padded with two zero bits),
    // which gives '-', '_' and '8' and so covers both characters that differ from standard base64.
    EXPECT_EQ(Base64UrlEncode(std::string("\xfb\xff")), "-_8");
    // Padding, the standard alphabet, blanks, an impossible length and non-zero trailing bits.
    for (const char* bad : {"Zg==", "+/8", "Zm 9v", "Z", "Zh"})
        EXPECT_FALSE(Base64UrlDecode(bad)) << bad;
}

TEST(IdToken, VerifiesWhatItIssued) {
    const std::string token = IssueIdToken(kClaims, kSecret);
    ASSERT_FALSE(token.empty());
    const auto claims = VerifyIdToken(token, kSecret, kIssued + 10);
    ASSERT_TRUE(claims);
    EXPECT_EQ(*claims, kClaims);
}

TEST(IdToken, RefusesTamperedWrongSecretExpiredAndGarbage) {
    const std::string token = IssueIdToken(kClaims, kSecret);
    const auto dot = token.find('.');
    const std::string payload = token.substr(0, dot);
    const std::string signature = token.substr(dot + 1);

    IdTokenClaims other = kClaims;
    other.accountId = "p2002";
    // Cutting at the first token's dot works because "p2002" is as long as "p1001", so both
    // payloads encode to the same length.
    const std::string otherPayload = IssueIdToken(other, kSecret).substr(0, dot);
    auto flipped = [&](std::size_t at) {
        std::string changed = signature;
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        return changed;
    };

    struct Case {
        const char* what;
        std::string token;
        std::string secret;
        std::int64_t now;
    };
    // Each row spoils one thing. The late flip stays clear of the last signature character, which
    // also carries padding bits and could be refused by the decoder before any comparison. A token
    // is already refused when now equals expiresAt.
    const std::vector<Case> cases = {
        {"payload of another account", otherPayload + "." + signature, kSecret, kIssued},
        {"signature changed at its start", payload + "." + flipped(3), kSecret, kIssued},
        {"signature changed near its end", payload + "." + flipped(signature.size() - 5), kSecret, kIssued},
        {"signature cut short", payload + "." + signature.substr(0, 20), kSecret, kIssued},
        {"wrong secret", token, "test-secret-two", kIssued},
        {"empty secret", token, "", kIssued},
        {"expired at its expiry second", token, kSecret, kClaims.expiresAt},
        {"expired later", token, kSecret, kClaims.expiresAt + 86400},
        {"empty", "", kSecret, kIssued},
        {"no dot", payload, kSecret, kIssued},
        {"two dots", token + ".x", kSecret, kIssued},
        {"empty payload", "." + signature, kSecret, kIssued},
        {"not base64", "!!!." + signature, kSecret, kIssued},
        {"over-long", payload + std::string(kMaxIdTokenLength, 'A') + "." + signature, kSecret, kIssued},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(VerifyIdToken(c.token, c.secret, c.now)) << c.what;
}

/// Signs `payloadText` the way any server holding the secret would: HMAC-SHA256 over the encoded payload.
std::string SignIndependently(const std::string& payloadText, const std::string& secret) {
    const std::string payload = Base64UrlEncode(payloadText);
    unsigned char digest[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), digest, &length);
    return payload + "." + Base64UrlEncode(std::span<const std::uint8_t>(digest, length));
}

TEST(IdToken, IsPlainHmacSha256OverTheEncodedClaims) {
    // The comparison is exact, so the claims must be serialised with sorted keys and no blanks.
    const std::string json = R"({"email":"ana@example.org","exp":1700003600,"iat":1700000000,"sub":"p1001"})";
    EXPECT_EQ(IssueIdToken(kClaims, kSecret), SignIndependently(json, kSecret));
}

TEST(IdToken, RefusesSignedClaimsOfTheWrongShape) {
    // These are correctly signed and expire after kIssued, so only the shape of the claims can
    // cause the refusal: 1.5e12 is not an integer, and 18446744073709551615 does not fit a signed
    // 64-bit value.
    for (const std::string& json : std::vector<std::string>{
             R"([1,2])", R"({"sub":"","email":"","iat":1,"exp":9999999999})",
             R"({"sub":"p1","iat":1,"exp":9999999999})", R"({"sub":"p1","email":"","iat":"1","exp":9999999999})",
             R"({"sub":"p1","email":"","iat":1,"exp":1.5e12})",
             R"({"sub":"p1","email":"","iat":1,"exp":18446744073709551615})", "not json"}) {
        EXPECT_FALSE(VerifyIdToken(SignIndependently(json, kSecret), kSecret, kIssued)) << json;
    }
    // The well-formed counterpart passes, empty email included, which shows that the refusals
    // above are not caused by the signing helper.
    EXPECT_TRUE(VerifyIdToken(SignIndependently(R"({"sub":"p1","email":"","iat":1,"exp":9999999999})", kSecret),
                              kSecret, kIssued));
}

TEST(IdToken, IssuesNothingWithoutASecret) {
    EXPECT_EQ(IssueIdToken(kClaims, ""), "");
}

}  // namespace
}  // namespace engine
