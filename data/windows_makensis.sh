#!/bin/sh
# makensis as CPack runs it, told first to build a 64-bit installer: its
# default stub is 32-bit, which a 64-bit-only Windows (and Wine) cannot run.
# CPack's own arguments for makensis cannot hold this one, which has a space.
exec makensis "-XTarget amd64-unicode" "$@"
