#!/usr/bin/python3
"""Writes the cut-out tests' small models into the folder given: opset 13, IR 7.

    make_models.py FOLDER
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def constant(name, values, dtype=np.int64):
    return numpy_helper.from_array(np.array(values, dtype=dtype), name)


def save(folder, name, nodes, outputs, initializers, with_input=True):
    inputs = [helper.make_tensor_value_info("image", TensorProto.FLOAT, [1, 3, "h", "w"])] if with_input else []
    used = {name for node in nodes for name in node.input}
    initializers = [tensor for tensor in initializers if tensor.name in used]
    graph = helper.make_graph(nodes, name, inputs, outputs, initializers)
    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 13)])
    model.ir_version = 7
    onnx.checker.check_model(model)
    onnx.save(model, os.path.join(folder, name + ".onnx"))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    common = [
        constant("zero", [0]), constant("one_index", [1]), constant("axis_planes", [1]),
        numpy_helper.from_array(np.array(1.0, dtype=np.float32), "one"),
        numpy_helper.from_array(np.array(0.5, dtype=np.float32), "half"),
        numpy_helper.from_array(np.array(0.0, dtype=np.float32), "nothing"),
    ]
    plane0 = helper.make_node("Slice", ["image", "zero", "one_index", "axis_planes"], ["plane0"])
    mask = [plane0, helper.make_node("Add", ["plane0", "one"], ["lifted"]),
            helper.make_node("Mul", ["lifted", "half"], ["mask"])]

    def out(name, dtype=TensorProto.FLOAT, rank=4):
        return helper.make_tensor_value_info(name, dtype, ["d%d" % i for i in range(rank)])

    save(folder, "plane", mask, [out("mask")], common)
    save(folder, "two", [plane0, helper.make_node("Mul", ["plane0", "nothing"], ["first"]),
                         helper.make_node("Identity", ["plane0"], ["raw"])],
         [out("first"), out("raw")], common)
    save(folder, "int64", mask + [helper.make_node("Cast", ["mask"], ["whole"], to=TensorProto.INT64)],
         [out("whole", TensorProto.INT64)], common)
    save(folder, "flat", mask + [helper.make_node("Reshape", ["mask", "minus_one"], ["flat"])],
         [out("flat", rank=1)], common + [constant("minus_one", [-1])])
    save(folder, "empty_lead",
         mask + [helper.make_node("Slice", ["mask", "one_index", "one_index", "zero"], ["none"])],
         [out("none")], common)
    save(folder, "empty_last",
         mask + [helper.make_node("Slice", ["mask", "zero", "zero", "axis_last"], ["none"])],
         [out("none")], common + [constant("axis_last", [3])])
    fixed = helper.make_node("Constant", [], ["fixed"],
                             value=numpy_helper.from_array(np.ones((1, 1, 2, 2), dtype=np.float32)))
    save(folder, "no_input", [fixed], [out("fixed")], [], with_input=False)
    with open(os.path.join(folder, "garbage.onnx"), "wb") as garbage:
        garbage.write(b"\x08\x07this is not a model" * 8)


if __name__ == "__main__":
    main()
