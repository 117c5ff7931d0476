# Shared by the web build's scripts: where the cache lives and how a command runs in the toolchain.
# The toolchain is Debian trixie's emscripten in a chroot kept in the cache; the work tree and the
# cache are bound into it at /nc/src and /nc/cache, in a mount namespace of the command's own, so
# nothing stays mounted when it ends.
web_cache="${NIGHTCALL_WEB_CACHE:-$HOME/.cache/nightcall-web}"
web_root="$web_cache/toolchain-trixie"
web_src="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# in_toolchain CMD...: runs CMD in the chroot, in /nc/src, with the cache at /nc/cache.
in_toolchain() {
  unshare --mount --propagation private -- /bin/sh -euc '
    root=$1; src=$2; cache=$3; shift 3
    mkdir -p "$root/nc/src" "$root/nc/cache"
    mount --bind "$src" "$root/nc/src"
    mount --bind "$cache" "$root/nc/cache"
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    exec chroot "$root" /usr/bin/env -i HOME=/nc/cache/home PATH=/usr/bin:/bin \
      LANG=C.UTF-8 /bin/sh -euc "cd /nc/src && exec \"\$@\"" sh "$@"
  ' sh "$web_root" "$web_src" "$web_cache" "$@"
}
