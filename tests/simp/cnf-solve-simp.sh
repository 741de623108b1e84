#!/usr/bin/env bash
# cnf-solve through the preprocessing solver; the binary comes from CNF_SOLVE.
exec "$CNF_SOLVE" -simp "$@"
