#!/bin/sh
# Run by the updater after the changes: $1 is the working copy, $2 the product folder.
chmod 755 "$1/Programmes64/Calvoria8"
