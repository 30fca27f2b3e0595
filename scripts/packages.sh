# Debian packages the build, the program and the tests need. Sourced by the other scripts.
# shellcheck shell=bash
TOVANEL_PACKAGES=(
    build-essential cmake ninja-build pkg-config
    zlib1g-dev libtinyxml-dev libcairo2-dev libpango1.0-dev libfreetype-dev fontconfig
    libfontconfig-dev libpng-dev libjpeg62-turbo-dev libgif-dev libsdl2-dev libx11-dev libxtst-dev
    fonts-wqy-microhei
)
TOVANEL_TEST_PACKAGES=(
    libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth openbox clang libclang-rt-dev
)

# Installs whichever of the given packages are missing.
install_missing_packages()
{
    local missing=()
    local package
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
