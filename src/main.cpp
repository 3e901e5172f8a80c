// Process entry: single-instance check, then the main window and its message loop.
#include "app/entry.h"

int main(int argc, char** argv) { return tembrolaMain(argc, argv); }

// GnuTLS comes into the process only as a dependency of libcurl's dependencies (RTMP, LDAP),
// whose own TLS start-up calls gnutls_global_init() when one of them is used; libcurl itself
// speaks TLS through OpenSSL. GnuTLS would otherwise set itself up while the libraries load
// (its algorithm tables, its ASN.1 trees, the system's priority file): about 0.9 MB kept for
// nothing. The library asks the program through this function whether to skip that.
extern "C" __attribute__((visibility("default"), used)) int _gnutls_global_init_skip() {
    return 1;
}
