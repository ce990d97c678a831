/* The media objects, linked in whole. The song is writable because the
   loader converts it in place; four zero guard bytes follow it (the
   mixer's reads reach two bytes past the last sample) so those reads stay
   inside the object, whose symbol size counts them.

   One source for every target: ELF keeps the objects in .rodata and
   .data; the wasm linker wants each data object in a section of its own,
   with its type and size given. */

#if defined(__wasm__)
        .macro media_object name, section
        .section .\section\().\name,"",@
        .globl \name
        .type \name,@object
        .p2align 4
\name:
        .endm
#else
        .macro media_object name, section
        .ifc \section,data
        .data
        .else
        .section .rodata
        .endif
        .balign 16
        .global \name
        .type \name,%object
\name:
        .endm
#endif
        .macro media_end name
        .size \name, . - \name
        .endm

        media_object texture, rodata
        .incbin "texture.tga"
        media_end texture

        media_object texts, rodata
        .incbin "texts.tga"
        media_end texts

        media_object orvalis_clips, rodata
        .incbin "clips.bin"
        media_end orvalis_clips

        media_object formula3, data
        .incbin "formula3.mod"
        .byte 0, 0, 0, 0
        media_end formula3

#if !defined(__wasm__)
        .section .note.GNU-stack,"",%progbits
#endif
