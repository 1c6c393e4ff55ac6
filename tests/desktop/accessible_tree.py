#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Prints the accessible tree of one application as a screen reader reads it through AT-SPI:
# a line a node, indented two blanks a level, "role|name|description|labelled by".
import sys

import pyatspi


def labels_of(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return ",".join(names)


def walk(node, depth, lines):
    lines.append("%s%s|%s|%s|%s" % ("  " * depth, node.getRoleName(), node.name,
                                    node.description, labels_of(node)))
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            walk(child, depth + 1, lines)


def main():
    desktop = pyatspi.Registry.getDesktop(0)
    lines = []
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == sys.argv[1]:
            walk(application, 0, lines)
    print("\n".join(lines))


if __name__ == "__main__":
    main()
