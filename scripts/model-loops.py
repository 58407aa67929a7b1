#!/usr/bin/env python3
"""The kernel loops of a compiled kernels object, modelled by llvm-mca.

  model-loops.py [--objdump PROG] [--mca PROG] [--iterations N] [--cpus a,b] [--asm-dir DIR]
                 OBJECT [REV_OBJECT REV_NAME]

A loop is a run of instructions that a jump at its end takes back to its start, modelled along
its hot path (see hot_path: the jumps out of it, the tests that end a group's run, not taken,
and the rare work it jumps over left out), holding escape tests: vector compares whose masks go
on into the groups' counts (group_steps), one for each group the loop steps. So a three-group
loop holds three, and its modelled cycles an iteration over three are the cycles a group step.
Loops are named by the kernel they are in (formula, lane) and their groups, in address order
where a kernel has two of a kind. A local symbol zorb_loop_* (a label in a loop's assembly) is
read as a place in the kernel around it, not as a function of its own.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

CPUS = ["znver2", "znver3", "znver4", "alderlake", "sapphirerapids"]
KINDS = {1: "one-group", 2: "two-group", 3: "three-group"}
FORMULAS = {"Power2Formula": "z^2", "Power3Formula": "z^3", "Power4Formula": "z^4",
            "LambdaFormula": "lambda", "ExpFormula": "exp(z)"}

FUNCTION = re.compile(r"^[0-9a-f]+ <(.*)>:$")
MARKER = re.compile(r"^zorb_loop_")
INSTRUCTION = re.compile(r"^\s+([0-9a-f]+):\s+(\S+)\s*(.*)$")
TARGET = re.compile(r"^([0-9a-f]+)(?: <.*>)?$")
COMPARE = re.compile(r"^v?cmp\w*p[sd]$")


def disassemble(objdump, path):
    """Each function's instructions: (address, mnemonic, operands), comments and relocations dropped."""
    listing = subprocess.run([objdump, "-d", "-C", "--no-show-raw-insn", path], check=True,
                             capture_output=True, text=True).stdout
    functions = []
    for line in listing.splitlines():
        head = FUNCTION.match(line)
        if head and not (MARKER.match(head.group(1)) and functions):
            functions.append((head.group(1), []))
            continue
        ins = INSTRUCTION.match(line)
        if ins and functions:
            operands = ins.group(3).split("#")[0].strip()
            functions[-1][1].append((int(ins.group(1), 16), ins.group(2), operands))
    return functions


def jump_target(mnemonic, operands):
    if not mnemonic.startswith("j"):
        return None
    target = TARGET.match(operands)
    return int(target.group(1), 16) if target else None


def kernel_name(function):
    """"z^2 Float8" for avx::RenderEscapeTime<avx::Power2Formula<avx::Float8Lane>, avx::Float8Lane>."""
    found = re.search(r"RenderEscapeTime<(?:\w+::)?(\w+)<(?:\w+::)?(\w+?)Lane>", function)
    if not found:
        return None
    return "%s %s" % (FORMULAS.get(found.group(1), found.group(1)), found.group(2))


def hot_path(span):
    """The instructions a loop runs at every step, from its head to the jump back at the end of
    span: a jump forward inside the loop is taken (the compiler puts a loop's rare work, such as
    the end of a stretch of steps, where the step jumps over it), a jump out of it is its exit and
    not taken. None when span is no such loop: a jump back inside it, a call, a return, or a jump
    that leaves for good."""
    head, back = span[0][0], span[-1][0]
    # A loop inside it: that one is modelled on its own.
    targets = [(a, jump_target(m, o)) for a, m, o in span[:-1]]
    if any(t is not None and head <= t <= a for a, t in targets):
        return None
    path = []
    skip_to = None
    for address, mnemonic, operands in span[:-1]:
        if skip_to is not None and address < skip_to:
            continue
        skip_to = None
        target = jump_target(mnemonic, operands)
        if mnemonic.startswith(("call", "ret")) or mnemonic == "jmp":
            return None
        if target is not None and head <= target <= back:
            skip_to = target
        # Padding (which llvm-mca reads as two instructions when prefixed) does no work.
        if not (mnemonic.startswith(("nop", "data16", "xchg")) or operands.startswith(("nop", "data16"))):
            path.append((address, mnemonic, operands))
    return path + [span[-1]]


# xmm5 and ymm5 are one register.
VECTOR_REGISTER = re.compile(r"%[xy]mm(\d+)")
MASK_TO_FLAGS = re.compile(r"^v?(movmsk|ptest|test)")


def vector_operands(operands):
    """The vector registers of an instruction's operands, in order (None for any other operand)."""
    parts = [p.strip() for p in re.findall(r"(?:\([^)]*\)|[^,])+", operands)]
    return [m.group(1) if m else None for m in (VECTOR_REGISTER.fullmatch(p) for p in parts)]


def group_steps(body):
    """The escape tests among the loop's vector compares: those whose mask goes on into the
    group's state (the counts, the last |z|^2), one for each group the loop steps. The row's loop
    over the groups settled at their start holds a compare too, the known-inside test, whose mask
    only goes to a branch."""
    steps = 0
    for index, (_, mnemonic, operands) in enumerate(body):
        if not COMPARE.match(mnemonic):
            continue
        mask = vector_operands(operands)[-1]
        # The instructions after it, round the loop back to it, until the mask is written again.
        for _, later, later_operands in body[index + 1:] + body[:index]:
            registers = vector_operands(later_operands)
            sources, target = (registers[:-1], registers[-1]) if len(registers) > 1 else (registers, None)
            # A two-operand SSE form reads its destination too; a move or a VEX form does not.
            reads = mask in sources or (mask == target and not later.startswith(("v", "mov")))
            if reads and not MASK_TO_FLAGS.match(later):
                steps += 1
                break
            if mask == target and not reads:
                break
    return steps


def loops(functions):
    """(name, group steps, instructions) of every loop of every kernel."""
    found = []
    for function, instructions in functions:
        kernel = kernel_name(function)
        if not kernel:
            continue
        seen = {}
        for end, (address, mnemonic, operands) in enumerate(instructions):
            head = jump_target(mnemonic, operands)
            if head is None or head > address:
                continue
            start = next(i for i, ins in enumerate(instructions) if ins[0] >= head)
            if instructions[start][0] != head:
                continue
            body = hot_path(instructions[start:end + 1])
            if body is None:
                continue
            steps = group_steps(body)
            if steps not in KINDS:
                continue
            kind = KINDS[steps]
            seen[kind] = seen.get(kind, 0) + 1
            name = "%s %s" % (kernel, kind) + ("" if seen[kind] == 1 else " #%d" % seen[kind])
            found.append((name, steps, body))
    return found


def assembly(body):
    """The loop as llvm-mca reads it: the back jump to its head and each exit to a label after it."""
    head = body[0][0]
    lines = [".Lhead:"]
    for address, mnemonic, operands in body:
        target = jump_target(mnemonic, operands)
        if target is not None:
            operands = ".Lhead" if target == head else ".Lexit"
        lines.append("\t%s %s" % (mnemonic, operands))
    lines.append(".Lexit:")
    return "\n".join(lines) + "\n"


MEMORY_OPERAND = re.compile(r"-?(?:0x[0-9a-f]+|\d+)?\(%\w+(?:,%\w+)?(?:,\d)?\)")


def state_in_memory(body):
    """Whether the loop stores a value and loads it again (a spilled value carried from one step to
    the next). llvm-mca takes every load as independent of the stores before it, so such a loop's
    chain through memory, and the store-to-load latency on it, is left out of its figure."""
    stored, loaded = set(), set()
    for _, mnemonic, operands in body:
        # AT&T order: the destination is the last operand; a comma inside parentheses is not a split.
        parts = re.findall(r"(?:\([^)]*\)|[^,])+", operands)
        for index, part in enumerate(parts):
            if "%rip" in part or not MEMORY_OPERAND.fullmatch(part.strip()):
                continue
            last = index == len(parts) - 1 and len(parts) > 1
            (stored if last and not mnemonic.startswith(("cmp", "test", "vtest", "vcmp")) else loaded).add(part.strip())
    return bool(stored & loaded)


def model(mca, cpu, iterations, source, length):
    """Cycles an iteration. llvm-mca runs the body as one straight line, every instruction of it
    every iteration (a jump is an instruction like another, its target not followed): checked by
    the count of instructions it ran."""
    report = subprocess.run([mca, "-mtriple=x86_64", "-mcpu=" + cpu, "-iterations=%d" % iterations, source],
                            capture_output=True, text=True)
    if report.returncode != 0:
        sys.exit("model-loops: llvm-mca failed on %s for %s:\n%s" % (source, cpu, report.stderr))
    ran = int(re.search(r"^Instructions:\s+(\d+)", report.stdout, re.M).group(1))
    if ran != length * iterations:
        sys.exit("model-loops: llvm-mca ran %d instructions of %s, not %d a time" % (ran, source, length))
    cycles = re.search(r"^Total Cycles:\s+(\d+)", report.stdout, re.M)
    return int(cycles.group(1)) / iterations


def modelled(args, path, label, asm_dir):
    figures = {}
    for name, steps, body in loops(disassemble(args.objdump, path)):
        source = os.path.join(asm_dir, "%s-%s.s" % (label, re.sub(r"[^\w]+", "_", name).strip("_")))
        with open(source, "w") as out:
            out.write(assembly(body))
        figures[name] = (steps, {cpu: model(args.mca, cpu, args.iterations, source, len(body)) / steps for cpu in args.cpus},
                         state_in_memory(body))
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--objdump", default="x86_64-w64-mingw32-objdump")
    parser.add_argument("--mca", default="llvm-mca-16")
    parser.add_argument("--iterations", type=int, default=1000)
    parser.add_argument("--cpus", default=",".join(CPUS))
    parser.add_argument("--asm-dir")
    parser.add_argument("object")
    parser.add_argument("rev_object", nargs="?")
    parser.add_argument("rev_name", nargs="?")
    args = parser.parse_args()
    args.cpus = args.cpus.split(",")

    asm_dir = args.asm_dir or tempfile.mkdtemp(prefix="model-loops.")
    os.makedirs(asm_dir, exist_ok=True)
    ours = modelled(args, args.object, "this", asm_dir)
    if not ours:
        sys.exit("model-loops: no kernel loop found in " + args.object)
    theirs = modelled(args, args.rev_object, args.rev_name, asm_dir) if args.rev_object else None

    print("llvm-mca cycles per group step (%d iterations of each loop; a three-group loop's iteration "
          "is three steps)" % args.iterations)
    names = list(ours) + [n for n in (theirs or {}) if n not in ours]
    width = max(len(n) for n in names) + 2
    if theirs is None:
        print("%-*s%5s" % (width, "loop", "steps") + "".join("%16s" % cpu for cpu in args.cpus))
        for name in names:
            steps, cycles, memory = ours[name]
            print("%-*s%5d" % (width, name, steps)
                  + "".join("%15.2f%s" % (cycles[cpu], "*" if memory else " ") for cpu in args.cpus))
    else:
        rev = args.rev_name
        print("ratio: %s's cycles over this tree's (above 1.00: this tree's loop is faster)" % rev)
        print("%-*s%5s" % (width, "loop", "steps") + "".join(" | %-23s" % cpu for cpu in args.cpus))
        print("%-*s%5s" % (width, "", "") + "".join(" | %7s %7s %7s" % (rev[:7], "this", "ratio") for _ in args.cpus))
        for name in names:
            mine, other = ours.get(name), theirs.get(name)
            steps = (mine or other)[0]
            row = "%-*s%5d" % (width, name, steps)
            for cpu in args.cpus:
                a = other[1][cpu] if other else None
                b = mine[1][cpu] if mine else None
                cell = ["%6.2f%s" % (v, "*" if side[2] else " ") if v is not None else "%7s" % "-"
                        for v, side in ((a, other), (b, mine))]
                cell.append("%6.2fx" % (a / b) if a and b else "%7s" % "-")
                row += " | " + " ".join(cell)
            print(row)
    if any(figure[2] for side in (ours, theirs or {}) for figure in side.values()):
        print("*: the loop carries a value from step to step through memory (stored, then loaded again);"
              " llvm-mca leaves that chain out, so the figure is a lower bound")
    print("loops' assembly as modelled: " + asm_dir)


if __name__ == "__main__":
    main()
