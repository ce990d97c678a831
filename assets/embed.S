/* The media objects, linked in whole. The song is writable because the
   loader converts it in place; two zero guard bytes follow it so the
   mixer's reads just past the last sample stay inside memory. */

        .section .rodata
        .balign 16
        .global texture
texture:
        .incbin "texture.tga"

        .balign 16
        .global texts
texts:
        .incbin "texts.tga"

        .balign 16
        .global orvalis_clips
orvalis_clips:
        .incbin "clips.bin"

        .data
        .balign 16
        .global formula3
formula3:
        .incbin "formula3.mod"
        .byte 0, 0, 0, 0

        .section .note.GNU-stack,"",%progbits
