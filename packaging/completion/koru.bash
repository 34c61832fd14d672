# bash completion for the KORU programs. The options of each program are read
# from its own --help, so they never fall behind; the options that take a
# file complete file names, the others their fixed words.
_koru_complete() {
    local cur prev program
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    program=${COMP_WORDS[0]##*/}
    case $prev in
        --display) mapfile -t COMPREPLY < <(compgen -W 'terminal window headless' -- "$cur"); return ;;
        --format)
            if [ "$program" = koru-design ]; then
                mapfile -t COMPREPLY < <(compgen -W 'text json' -- "$cur")
            else
                mapfile -t COMPREPLY < <(compgen -W 'csv json' -- "$cur")
            fi
            return ;;
        --family) mapfile -t COMPREPLY < <(compgen -W 'butterworth chebyshev inverse-chebyshev elliptic bessel' -- "$cur"); return ;;
        --realize) mapfile -t COMPREPLY < <(compgen -W 'none sallen-key mfb tow-thomas khn best' -- "$cur"); return ;;
        --resistors | --capacitors) mapfile -t COMPREPLY < <(compgen -W 'exact E6 E12 E24 E48 E96 E192' -- "$cur"); return ;;
        --amplifier) mapfile -t COMPREPLY < <(compgen -W 'ideal' -- "$cur"); return ;;
        --order | --pass | --stop | --ripple | --attenuation | --impedance) return ;;
        --type) mapfile -t COMPREPLY < <(compgen -W 'low high' -- "$cur"); return ;;
        --distribution) mapfile -t COMPREPLY < <(compgen -W 'uniform normal' -- "$cur"); return ;;
        --zoom) mapfile -t COMPREPLY < <(compgen -W 'critical dominant all' -- "$cur"); return ;;
        --dir) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); return ;;
        --keys | --tf | --num | --den | --zpk | --title | --from | --to | --points | --normalize | \
            --sns | --dpi | --element | --tol | --top | --k | --seed | --monte-carlo | --plot-size | --printer-command | \
            --xlim | --ylim)
            return ;;
        --output)
            # koru-import's output is a node name; elsewhere a file.
            [ "$program" = koru-import ] && return
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
        --keys-file | --screen-text | --screen-png | --printer | --printer-pdf | --printer-png | \
            --sound-log | --pdf | --png | --spice | --plot | --tol-file | --overlay)
            mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    esac
    if [ "$program" = koru-design ] && [ "$COMP_CWORD" -eq 1 ] && [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'lowpass highpass bandpass bandstop' -- "$cur")
        return
    fi
    if [ "$program" = koru-analyze ] && [ "$COMP_CWORD" -eq 1 ] && [[ $cur != -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W 'response margins criterion sensitivity roots complement tolerance' -- "$cur")
        return
    fi
    if [[ $cur == -* ]]; then
        local options
        options=$("${COMP_WORDS[0]}" --help 2>/dev/null | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    else
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
}
complete -o filenames -F _koru_complete koru tolscan loopcheck dualfn koru-import koru-print koru-analyze koru-design
