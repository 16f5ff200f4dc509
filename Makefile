# Thin wrapper around CMake. `make run` builds a game and its data tree and starts it (Vantor, or
# the game named by its command: `make run GAME=glint`), `make test` builds everything and runs
# every test, `make package` makes the Debian packages. Each first installs the Debian packages
# the build needs when any is missing.

BUILD_DIR ?= build
PACKAGE_DIR ?= build-package
JOBS ?= $(shell nproc)
GAME ?= vantor
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

# Everything the build, the data tree, the tests and the package need on a fresh Debian 12
# machine (dpkg-dev and file: dpkg-buildflags and dpkg-shlibdeps for `make package`; the libav
# libraries for vantor-replay's video export, ffmpeg's ffprobe and ffmpeg for its tests).
PACKAGES := build-essential cmake pkg-config googletest libgtest-dev libgmock-dev \
	libsdl2-dev libsdl2-image-dev libepoxy-dev libfreetype-dev libvorbis-dev libogg-dev \
	libopenal-dev libpng-dev zlib1g-dev libjpeg-dev \
	libavcodec-dev libavformat-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg \
	librsvg2-bin fonts-jetbrains-mono fonts-roboto-unhinted fonts-rampart \
	xvfb xauth xdotool imagemagick x11-utils libx11-dev sox \
	dpkg-dev file

.PHONY: all deps configure build run test package clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do \
		dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; \
	done); \
	if [ -n "$$missing" ]; then \
		echo "Installing missing packages:" $$missing; \
		$(SUDO) apt-get update -qq && \
		DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTOR_WERROR=ON

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# One game and the data tree it reads, not the test suites.
run: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(GAME) data_tree
	cd $(BUILD_DIR) && ./$(GAME)

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A build folder of its own, laid out for the packages and built with Debian's flags (see
# packaging/debian.cmake); leaves $(PACKAGE_DIR)/<command>_<version>_<arch>.deb for each game
# and $(PACKAGE_DIR)/halvik-common_<version>_all.deb. The umask keeps the files' modes the same
# whoever builds them.
package: deps
	umask 022 && cmake -S . -B $(PACKAGE_DIR) -DVANTOR_PACKAGE=ON -DVANTOR_WERROR=ON
	umask 022 && cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && umask 022 && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR) $(PACKAGE_DIR)
