#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Rebuilds the installed GTK 2 Lazarus IDE in a copy of its folder, with the Quorvel package when
# one is given, and writes a scratch configuration the IDE starts with without questions:
#   rebuild_ide.sh FOLDER [PACKAGE.lpk]
# FOLDER/lazarus/lazarus is then the IDE; start it with --pcp=FOLDER/config. Exit status 77: no
# Lazarus here (the tests skip).
set -euo pipefail
folder=$(realpath -m "$1")  # the configuration names it, so absolute
package=${2:-}

installed=$(find /usr/lib/lazarus -mindepth 1 -maxdepth 1 -type d -name '[0-9]*' 2>/dev/null |
  sort -V | tail -n 1)
if [[ -z "$installed" || ! -x "$installed/lazarus-gtk2" ]] || ! command -v lazbuild >/dev/null; then
  echo "needs the GTK 2 Lazarus IDE and lazbuild (Debian lazarus-ide-gtk2, lcl-utils)" >&2
  exit 77
fi
# The IDE's own version string: an older one in the configuration makes it ask about a downgrade.
version=$(tr -d "'" <"$installed/ide/version.inc")
fpc_version=$(fpc -iV)
fpc_units=$(dirname "$(readlink -f "$(fpc -PB)")")  # /usr/lib/<multiarch>/fpc/<version>

rm -rf "$folder"
mkdir -p "$folder/config"
# As root, lazbuild writes into the Lazarus folder: it gets a copy. Its entry "lazarus" is an
# absolute link into /etc/alternatives, which the build would write through.
cp -a "$installed" "$folder/lazarus"
rm -f "$folder/lazarus/lazarus"
lazarus=$folder/lazarus

# Debian's fppkg set-up makes the IDE say the RTL is missing: this one finds it.
cat >"$folder/config/fppkg.cfg" <<CFG
[Defaults]
ConfigVersion=5
LocalRepository=$folder/config/fppkg/
BuildDir={LocalRepository}build/
ArchivesDir={LocalRepository}archives/
CompilerConfigDir=$folder/config/fppkg/config/
RemoteMirrors=
RemoteRepository=auto
CompilerConfig=default
FPMakeCompilerConfig=default
Downloader=FPC
InstallRepository=user

[Repository]
Name=fpc
Description=Packages which are installed along with the Free Pascal Compiler
Path=$fpc_units/
Prefix=/usr/
CFG
mkdir -p "$folder/config/fppkg/config"
cat >"$folder/config/fppkg/config/default" <<CFG
[Defaults]
ConfigVersion=5
Compiler=$(command -v fpc)
OS=linux
CPU=$(fpc -iTP)
Version=$fpc_version
CFG

# The project the IDE starts with is a program without a form: no form designer window takes the
# keyboard from the source editor while the IDE starts.
cat >"$folder/config/environmentoptions.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<CONFIG>
  <EnvironmentOptions>
    <Version Value="110" Lazarus="$version"/>
    <LazarusDirectory Value="$lazarus/"/>
    <CompilerFilename Value="$(command -v fpc)"/>
    <FPCSourceDirectory Value="/usr/share/fpcsrc/\$(FPCVER)"/>
    <FppkgConfigFile Value="$folder/config/fppkg.cfg"/>
    <Debugger>
      <Configs>
        <Config ConfigName="FpDebug" ConfigClass="TFpDebugDebugger" Active="True"/>
      </Configs>
    </Debugger>
    <Desktop>
      <ShowSplashScreen Value="False"/>
    </Desktop>
    <NewProjectTemplateAtStart Value="Simple Program"/>
  </EnvironmentOptions>
</CONFIG>
XML

if [[ -n "$package" ]]; then
  lazbuild --pcp="$folder/config" --lazarusdir="$lazarus" --add-package --build-ide= "$package"
else
  lazbuild --pcp="$folder/config" --lazarusdir="$lazarus" --build-ide=
fi
test -x "$lazarus/lazarus"
