# live_equals_render LIVE WAV: whether the sound SDL's disk driver received
# from a live show (LIVE, raw) is modrender's render of the song (WAV) once
# the silent buffers written while the device was paused are skipped. Prints
# how many buffers were skipped and how many bytes compared; status 1 when no
# skip makes them equal over at least 100000 bytes.
live_equals_render() {
    local live_file=$1 wav=$2 buffer=4096 k skip n live song
    live=$(stat -c %s "$live_file")
    song=$(($(stat -c %s "$wav") - 44))
    for k in $(seq 0 100); do
        skip=$((k * buffer))
        n=$((live - skip))
        [ $n -gt $song ] && n=$song
        [ $n -gt 100000 ] || break
        # The WAV's samples start at byte 44.
        if cmp -s -n $n -i $skip:44 "$live_file" "$wav"; then
            echo "$k paused buffers, then $n bytes equal"
            return 0
        fi
    done
    return 1
}
