/*
 * Serves a fixed HTTP reply over TLS with a certificate built at start. The constructor makes the
 * key, certificate, context and listening socket in that order and starts the thread only when all
 * succeeded; otherwise IsReady stays 0. For each connection the thread counts three stages,
 * connected, handshake finished and request read, so the counters show how far a client got. The
 * last request head is shared with the test's thread under m_Lock.
 */
#include "Support/LoopbackTlsServer.h"

#include "Support/LoopbackHttpServer.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace testing_support {

namespace {

constexpr char kName[] = "127.0.0.1";

// A self-signed certificate for kName, signed with key: valid from an hour ago for a day, or
// from three days ago until yesterday.
X509* MakeSelfSignedCertificate(EVP_PKEY* key, TlsCertificateDates dates)
{
    // Both dates are offsets in seconds from now, so negative values lie in the past.
    const long from = dates == TlsCertificateDates::Current ? -3600L : -3L * 86400;
    const long until = dates == TlsCertificateDates::Current ? 86400L : -86400L;
    X509* cert = X509_new();
    if (!cert)
        return nullptr;
    X509_NAME* name = X509_get_subject_name(cert);
    // The version field counts from zero, so 2 means X.509 v3, which extensions require. name
    // points into the certificate, so adding the entry changes the subject in place; using it
    // again as issuer makes the certificate self-issued.
    bool made = X509_set_version(cert, 2) == 1 && ASN1_INTEGER_set(X509_get_serialNumber(cert), 1) == 1 &&
                X509_gmtime_adj(X509_getm_notBefore(cert), from) && X509_gmtime_adj(X509_getm_notAfter(cert), until) &&
                X509_set_pubkey(cert, key) == 1 &&
                X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(kName), -1,
                                           -1, 0) == 1 &&
                X509_set_issuer_name(cert, name) == 1;
    if (made) {
        // The address also as a subject alternative name, so that the name matches and the
        // faults a client finds are the unknown issuer and the dates.
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "DNS:127.0.0.1,IP:127.0.0.1");
        made = names && X509_add_ext(cert, names, -1) == 1;
        // X509_add_ext stores a copy, so the extension is freed here whether or not it was added;
        // freeing null does nothing.
        X509_EXTENSION_free(names);
    }
    // Signing comes last because the signature covers the fields and extensions set above.
    if (!made || X509_sign(cert, key, EVP_sha256()) == 0) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

} // namespace

// Defined here so that the header needs no OpenSSL types. The server's destructor has to come
// after this definition, since unique_ptr needs the complete type to delete it.
struct LoopbackTlsServer::S_TLS {
    SSL_CTX* pContext = nullptr;

    ~S_TLS() { SSL_CTX_free(pContext); }
};

LoopbackTlsServer::LoopbackTlsServer(std::string reply, TlsCertificateDates dates)
    : m_pTls(new S_TLS), m_Reply(std::move(reply))
{
    EVP_PKEY* key = EVP_RSA_gen(2048);
    // A failed step leaves null for the next ones, so a single check of usable covers them all.
    X509* cert = key ? MakeSelfSignedCertificate(key, dates) : nullptr;
    m_pTls->pContext = cert ? SSL_CTX_new(TLS_server_method()) : nullptr;
    const bool usable = m_pTls->pContext && SSL_CTX_use_certificate(m_pTls->pContext, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(m_pTls->pContext, key) == 1;
    // The context holds its own references to both.
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!usable)
        return;
    m_hListen = ListenOnLoopback(m_nPort);
    if (m_hListen == INVALID_SOCKET || m_nPort == 0)
        return;
    m_nReady = 1;
    m_Thread = std::thread([this] { Serve(); });
}

LoopbackTlsServer::~LoopbackTlsServer()
{
    // Joins the thread before the socket is closed and the TLS context is destroyed with the
    // members, as the thread uses both.
    Stop();
    if (m_hListen != INVALID_SOCKET)
        closesocket(m_hListen);
}

void LoopbackTlsServer::Stop()
{
    // A connection being served is finished first, so Stop may have to wait for its reads to end
    // or time out.
    m_bStop = true;
    if (m_Thread.joinable())
        m_Thread.join();
}

std::string LoopbackTlsServer::RequestHead() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Head;
}

void LoopbackTlsServer::Serve()
{
    AcceptConnections(m_hListen, m_bStop, [this](SOCKET peer) {
        ++m_nConnections;
        ServeConnection(peer);
    });
}

void LoopbackTlsServer::ServeConnection(SOCKET peer)
{
    // Set before the handshake, so a client that connects and then stays silent cannot hold the
    // thread forever.
    DWORD timeout = 3000;
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof timeout);
    SSL* ssl = SSL_new(m_pTls->pContext);
    if (!ssl)
        return;
    // Socket handles fit the library's int descriptors on Windows.
    if (SSL_set_fd(ssl, static_cast<int>(peer)) == 1 && SSL_accept(ssl) == 1) {
        ++m_nHandshakes;
        auto receive = [ssl](int count) {
            std::string out(static_cast<size_t>(count), '\0');
            size_t got = 0;
            // One read may return less than asked, so it goes on behind what it has: with 4 of 10
            // bytes read, the next read asks for 6 at offset 4.
            while (got < out.size()) {
                size_t n = 0;
                if (SSL_read_ex(ssl, &out[got], out.size() - got, &n) != 1)
                    break;
                got += n;
            }
            out.resize(got);
            return out;
        };
        std::string head, body;
        if (ReadHttpRequest(receive, head, body)) {
            {
                // The head is stored before m_nRequests goes up, so a test that sees the new count
                // also finds the head.
                std::lock_guard<std::mutex> lock(m_Lock);
                m_Head = head;
            }
            ++m_nRequests;
            const std::string reply = MakeHttpReply(m_Reply);
            size_t sent = 0;
            SSL_write_ex(ssl, reply.data(), reply.size(), &sent);
            // Sends the TLS closing notice, which lets the client tell a complete reply from one
            // cut short.
            SSL_shutdown(ssl);
        }
    }
    // Frees the session but leaves the socket open; AcceptConnections closes it afterwards.
    SSL_free(ssl);
}

} // namespace testing_support
