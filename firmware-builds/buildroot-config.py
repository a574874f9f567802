"""Evaluates the Buildroot external tree's Config.in as Buildroot's kconfig
would, against stand-ins for the toolchain options and host CMake versions
it may refer to, and checks the package's entry by Buildroot's rules
(docs/manual/adding-packages-directory.adoc): it can be selected only with
a toolchain that has every option it depends on, a comment shows otherwise
naming each of them, it selects the host CMake the project needs, and its
help ends with the project's URL.

Usage: /usr/bin/python3 buildroot-config.py EXTERNAL_TREE CMAKE_MINIMUM HOMEPAGE
(Debian's python3-kconfiglib imports under /usr/bin/python3.)
"""
import os
import sys
import tempfile

import kconfiglib

PACKAGE = "BR2_PACKAGE_MESH_PLUGIN"
EXTERNAL_NAME = "MESH_PLUGIN"
# The toolchain options the module needs, each with its name in the comment
# as the manual gives it and whether the toolchain must have it set: a C++
# run time, and shared libraries (a module the host loads).
TOOLCHAIN_OPTIONS = {
    "BR2_INSTALL_LIBSTDCPP": ("C++", True),
    "BR2_STATIC_LIBS": ("dynamic library", False),
}
# package/cmake/Config.in.host: each version selects the one before; a
# build without any selected gets the host's CMake from 3.18 on.
HOST_CMAKE_VERSIONS = ["3.%d" % minor for minor in range(19, 32)] + ["4.%d" % minor for minor in range(5)]
HOST_CMAKE_FLOOR = "3.18"


def version_symbol(version):
    return "BR2_HOST_CMAKE_AT_LEAST_" + version.replace(".", "_")


def stand_in_tree(external):
    lines = ['mainmenu "Buildroot"']
    for name in TOOLCHAIN_OPTIONS:
        lines += ["config " + name, '\tbool "%s"' % name]
    previous = None
    for version in HOST_CMAKE_VERSIONS:
        lines += ["config " + version_symbol(version), "\tbool"]
        if previous:
            lines.append("\tselect " + version_symbol(previous))
        previous = version
    lines += ["config BR2_HOST_CMAKE_AT_LEAST", "\tstring"]
    lines += ['\tdefault "%s" if %s' % (v, version_symbol(v)) for v in reversed(HOST_CMAKE_VERSIONS)]
    lines.append('\tdefault "%s"' % HOST_CMAKE_FLOOR)
    # As Buildroot's .br2-external.in.paths and .br2-external.in.menus.
    lines += ["config BR2_EXTERNAL_%s_PATH" % EXTERNAL_NAME, "\tstring", '\tdefault "%s"' % external]
    lines += ['menu "External options"', 'source "$BR2_EXTERNAL_%s_PATH/Config.in"' % EXTERNAL_NAME, "endmenu"]
    return "\n".join(lines) + "\n"


def as_version(text):
    return tuple(int(part) for part in text.split("."))


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: buildroot-config.py EXTERNAL_TREE CMAKE_MINIMUM HOMEPAGE")
    external, cmake_minimum, homepage = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3]
    os.environ["BR2_EXTERNAL_%s_PATH" % EXTERNAL_NAME] = external
    failures = []

    with tempfile.NamedTemporaryFile("w", suffix=".in") as top:
        top.write(stand_in_tree(external))
        top.flush()
        kconf = kconfiglib.Kconfig(top.name, warn_to_stderr=False)
    failures += ["kconfig: " + warning for warning in kconf.warnings]
    package = kconf.syms.get(PACKAGE)
    if package is None or not package.nodes:
        sys.exit("FAIL: the external tree defines no %s" % PACKAGE)

    comments = [node for node in kconf.node_iter() if node.item == kconfiglib.COMMENT
                and node.prompt[0].startswith("mesh-plugin needs")]
    expected_comment = "mesh-plugin needs a toolchain w/ " + ", ".join(name for name, _ in TOOLCHAIN_OPTIONS.values())
    if [node.prompt[0] for node in comments] != [expected_comment]:
        failures.append('the comments are %s, not "%s"' % ([node.prompt[0] for node in comments], expected_comment))

    # Each toolchain: all options as the package needs them, then each one not.
    good = {option: 2 if wanted else 0 for option, (_, wanted) in TOOLCHAIN_OPTIONS.items()}
    toolchains = [("a toolchain w/ " + ", ".join(name for name, _ in TOOLCHAIN_OPTIONS.values()), good, True)]
    for option, (name, wanted) in TOOLCHAIN_OPTIONS.items():
        toolchains.append(("a toolchain w/o " + name, dict(good, **{option: 0 if wanted else 2}), False))
    for description, values, selectable in toolchains:
        kconf.unset_values()
        for option, value in values.items():
            kconf.syms[option].set_value(value)
        package.set_value(2)
        selected = package.tri_value == 2
        shown = [node for node in comments if kconfiglib.expr_value(node.prompt[1])]
        if selected != selectable:
            failures.append("with %s the package %s selected" % (description, "can be" if selected else "cannot be"))
        if bool(shown) == selectable:
            failures.append("with %s the comment is %s" % (description, "shown" if shown else "not shown"))
        if selected:
            host_cmake = kconf.syms["BR2_HOST_CMAKE_AT_LEAST"].str_value
            if as_version(host_cmake) < as_version(cmake_minimum):
                failures.append("selected, the package accepts a host CMake from %s; the project needs %s"
                                % (host_cmake, cmake_minimum))

    help_lines = (package.nodes[0].help or "").rstrip().splitlines()
    if not help_lines or help_lines[-1].strip() != homepage:
        failures.append("the help does not end with the project's URL %s" % homepage)

    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        sys.exit(1)
    print("%s: selectable only with %s; it selects a host CMake >= %s"
          % (PACKAGE, toolchains[0][0], cmake_minimum))


if __name__ == "__main__":
    main()
