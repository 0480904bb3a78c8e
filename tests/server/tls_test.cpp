#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/server/server_test_support.h"

namespace vexor::server::testing {
namespace {

/// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
bool WriteSelfSignedCertificate(const std::filesystem::path& certificate, const std::filesystem::path& key) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> x509(X509_new(), X509_free);
    if (!pkey || !x509) return false;
    X509_set_version(x509.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x509.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(x509.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(x509.get()), 3600);
    X509_set_pubkey(x509.get(), pkey.get());
    X509_NAME* name = X509_get_subject_name(x509.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(x509.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, x509.get(), x509.get(), nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1");
    if (!san) return false;
    X509_add_ext(x509.get(), san, -1);
    X509_EXTENSION_free(san);
    if (X509_sign(x509.get(), pkey.get(), EVP_sha256()) == 0) return false;

    FILE* certFile = std::fopen(certificate.c_str(), "w");
    FILE* keyFile = std::fopen(key.c_str(), "w");
    const bool written = certFile && keyFile && PEM_write_X509(certFile, x509.get()) == 1 &&
                         PEM_write_PrivateKey(keyFile, pkey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    if (certFile) std::fclose(certFile);
    if (keyFile) std::fclose(keyFile);
    return written;
}

TEST_F(ServerTest, SpeaksHttpsWithTheGivenCertificate) {
    const auto certificate = folder_.Path() / "server.pem";
    const auto key = folder_.Path() / "server.key";
    ASSERT_TRUE(WriteSelfSignedCertificate(certificate, key));
    options_.tls = TlsFiles{certificate, key};
    StartServer();
    EXPECT_EQ(server_->BaseAddress(), "https://127.0.0.1:" + std::to_string(port_));

    httplib::SSLClient client("127.0.0.1", port_);
    client.set_read_timeout(kClientTimeoutSeconds, 0);
    client.set_write_timeout(kClientTimeoutSeconds, 0);
    client.set_ca_cert_path(certificate.c_str());
    client.enable_server_certificate_verification(true);
    const auto version = client.Get("/version.txt");
    ASSERT_TRUE(version) << httplib::to_string(version.error());
    EXPECT_EQ(version->body, "7");
    const auto registered = client.Post("/API", "cid=10001&user_name=secure", "application/x-www-form-urlencoded");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->status, 200);

    EXPECT_EQ(Get("/version.txt").status, 0) << "plain HTTP is not answered";
}

TEST_F(ServerTest, RefusesToStartWithUnusableTlsFiles) {
    StopServer();
    options_.tls = TlsFiles{folder_.Path() / "missing.pem", folder_.Path() / "missing.key"};
    EXPECT_THROW(PromoterServer(options_, clock_, nullptr), std::runtime_error);
}

}  // namespace
}  // namespace vexor::server::testing
