# The launcher's own drive root ($KORVO_DRIVE_ROOT) with a stand-in set-up
# program at \lumetra\setup.exe, for the lumestart scripts; sourced after
# e2e_helpers.sh. The stand-in notes each start in "starts", runs until
# "release" appears there, notes its end and ends; one still waiting when
# the script ends is let go.
export KORVO_DRIVE_ROOT="$WORK/drive"
mkdir -p "$KORVO_DRIVE_ROOT/lumetra"
TITLE="LUMETRA Setup"
e2e_cleanup() { touch "$KORVO_DRIVE_ROOT/lumetra/release" 2>/dev/null; }
SETUP="$KORVO_DRIVE_ROOT/lumetra/setup.exe"
cat > "$SETUP" <<SH
#!/bin/sh
echo started >> "$KORVO_DRIVE_ROOT/lumetra/starts"
while [ ! -e "$KORVO_DRIVE_ROOT/lumetra/release" ]; do sleep 0.1; done
echo ended >> "$KORVO_DRIVE_ROOT/lumetra/starts"
SH
chmod +x "$SETUP"
