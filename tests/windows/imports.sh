#!/usr/bin/env bash
# Installs the Windows build into a temporary folder and reads what every
# installed .exe and .dll imports (objdump -p): each DLL must be installed
# beside it or be part of Windows. A DLL that is missing fails here, naming
# it, not on a classroom machine.
#   imports.sh BUILD_DIR
set -euo pipefail
build=$1
stage=$(mktemp -d /tmp/norumito-imports.XXXXXX)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null

# The DLLs every Windows (10 and later) has: the system's own, and the
# API sets that name parts of them.
system_dlls='^(advapi32|authz|bcrypt|comctl32|comdlg32|crypt32|d2d1|d3d11|d3d9|d3d12|dcomp|dnsapi|dwmapi|dwrite|dxgi|gdi32|imm32|iphlpapi|kernel32|mpr|msvcrt|netapi32|ntdll|ole32|oleacc|oleaut32|opengl32|rpcrt4|secur32|setupapi|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winhttp|winmm|winspool\.drv|ws2_32|wtsapi32|api-ms-win-.*|ext-ms-win-.*)(\.dll)?$'

installed=$(find "$stage" -type f \( -iname '*.dll' -o -iname '*.exe' \) -printf '%f\n' | tr 'A-Z' 'a-z' | sort -u)
missing=0
checked=0
while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    while IFS= read -r dll; do
        lower=$(echo "$dll" | tr 'A-Z' 'a-z')
        if grep -qxF "$lower" <<<"$installed"; then
            continue
        fi
        if [[ $lower =~ $system_dlls ]]; then
            continue
        fi
        echo "missing DLL: ${file#"$stage"/} imports $dll, which is neither installed nor part of Windows"
        missing=$((missing + 1))
    done < <(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
done < <(find "$stage" -type f \( -iname '*.dll' -o -iname '*.exe' \) -print0)

[ "$checked" -gt 0 ] || { echo "nothing was installed into $stage"; exit 1; }
[ -f "$stage/bin/norumito.exe" ] && [ -f "$stage/bin/norumito-check.exe" ] ||
    { echo "the two programs are not in the install's bin folder"; exit 1; }
if [ "$missing" -gt 0 ]; then
    echo "$missing missing DLL(s) in the Windows install"
    exit 1
fi
echo "Windows install: $checked programs and libraries, every imported DLL installed or part of Windows"
