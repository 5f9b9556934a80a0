#!/bin/sh
# makensis for a 64-bit installer: CPack's NSIS script names no target, and
# its arguments to makensis cannot carry one with its blank, so the target
# comes first here, before the script.
exec makensis "-XTarget amd64-unicode" "$@"
