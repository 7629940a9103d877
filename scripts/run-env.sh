# shellcheck shell=bash
# The environment of what scripts/run starts (sourced, not run): the machine's settings, the services' state
# and the drive root under var/ unless the environment already says otherwise, and the Release build. Expects
# $top, the repository's folder.
# shellcheck disable=SC2154,SC2034  # $top is the caller's; build and bin are the caller's to use
export QXS_SETTINGS_ROOT=${QXS_SETTINGS_ROOT:-$top/var/settings}
export QXS_STATE_ROOT=${QXS_STATE_ROOT:-$top/var/state}
export QXS_DRIVE_ROOT=${QXS_DRIVE_ROOT:-$top/var/drive}
build=${QXS_RUN_BUILD_DIR:-$top/build-run}
bin=$build/bin
