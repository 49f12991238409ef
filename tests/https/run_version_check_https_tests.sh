#!/usr/bin/env bash
# Runs the version check against a real HTTPS server on 127.0.0.1 whose certificate is signed by a
# throw-away CA. The trusted cases run in their own mount namespace, where the system CA bundle is
# replaced by one that also holds the test CA; the untrusted cases run against the same server with
# the machine's own bundle. Certificate checking stays on throughout.
#
# Usage: run_version_check_https_tests.sh TEST_EXECUTABLE
set -euo pipefail

test_exe="$1"
here="$(cd "$(dirname "$0")" && pwd)"
system_bundle=/etc/ssl/certs/ca-certificates.crt

fail() { echo "FAILED: $*" >&2; exit 1; }

for tool in openssl python3 unshare mount; do
    command -v "$tool" > /dev/null || fail "$tool is missing"
done
[ -f "$system_bundle" ] || fail "$system_bundle is missing"
[ -x "$test_exe" ] || fail "$test_exe is not an executable"

# Nothing may go through a proxy: every request stays on this machine.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy NO_PROXY

work="$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-https-XXXXXX")"
server_pid=""

cleanup()
{
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2> /dev/null || true
        wait "$server_pid" 2> /dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

cd "$work"

cat > ca.cnf << 'CNF'
[req]
distinguished_name = dn
x509_extensions = ca_ext
prompt = no
[dn]
CN = Tarnwick test CA
[ca_ext]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
CNF

cat > server.ext << 'EXT'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
authorityKeyIdentifier = keyid
EXT

openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -config ca.cnf -keyout ca.key -out ca.crt 2> openssl.log || { cat openssl.log >&2; fail "test CA"; }
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout server.key -out server.csr 2>> openssl.log || { cat openssl.log >&2; fail "server key"; }
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
    -extfile server.ext -out server.crt 2>> openssl.log || { cat openssl.log >&2; fail "server certificate"; }

cat "$system_bundle" ca.crt > bundle.crt

mkdir site
python3 "$here/version_server.py" site server.crt server.key port 240 &
server_pid=$!

for _ in $(seq 1 100); do
    [ -f port ] && break
    kill -0 "$server_pid" 2> /dev/null || fail "the HTTPS server did not start"
    sleep 0.1
done
[ -f port ] || fail "the HTTPS server did not report its port"
port="$(cat port)"

export TARNWICK_TEST_VERSION_SITE="$work/site"
export TARNWICK_TEST_VERSION_PORT="$port"

# Runs one group of cases; a filter that selects no case is a failure, not a pass.
run_cases()
{
    local log="$work/$1.log"
    shift
    "$@" 2>&1 | tee "$log"
    grep -q '^\[  PASSED  \] [1-9][0-9]* test' "$log" || fail "no case ran in $log"
}

echo "== trusted: test CA in the system bundle (own mount namespace)"
run_cases trusted unshare -m sh -c 'mount --bind "$1" "$2" && exec "$3" --gtest_filter="$4"' sh \
    "$work/bundle.crt" "$system_bundle" "$test_exe" 'TrustedVersionServer.*'

echo "== untrusted: the machine's own bundle"
run_cases untrusted "$test_exe" --gtest_filter='UntrustedVersionServer.*'
