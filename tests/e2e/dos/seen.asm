; GOLF.COM for the emulator test: a stand-in for the game that reports which courses
; DOS shows it as active. It finds every *.Z27 of the current directory with the DOS
; find-first and find-next services, writes each name and CR LF to SEEN.TXT, and ends.
; Build: nasm -f bin -o GOLF.COM seen.asm
        cpu 8086
        org 100h                ; a .COM program starts at offset 100h of its segment

dta_name equ 80h + 1Eh          ; the found name in the default transfer area (PSP:80h)

start:  mov ah, 3Ch             ; create SEEN.TXT (or empty it)
        xor cx, cx              ; ordinary file
        mov dx, output
        int 21h
        jc finish               ; no file, no report: the test sees SEEN.TXT missing
        mov bx, ax              ; BX holds the file's handle from here on

        mov ah, 4Eh             ; find the first *.Z27 among the ordinary files
        xor cx, cx
        mov dx, pattern
        int 21h
found:  jc close                ; carry set: no (further) match

        mov dx, dta_name        ; length of the NUL-ended name into CX
        mov si, dx
        xor cx, cx
measure:
        cmp byte [si], 0
        je write
        inc si
        inc cx
        jmp measure
write:  mov ah, 40h             ; write the name
        int 21h
        mov ah, 40h             ; and the line end
        mov cx, 2
        mov dx, line_end
        int 21h

        mov ah, 4Fh             ; find the next one
        int 21h
        jmp found

close:  mov ah, 3Eh
        int 21h
finish: mov ax, 4C00h           ; end with exit code 0
        int 21h

output   db "SEEN.TXT", 0
pattern  db "*.Z27", 0
line_end db 13, 10
