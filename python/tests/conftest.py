import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def batch():
    """Runs tessarix-batch (the build's, named by TESSARIX_BATCH) and returns its output."""
    program = os.environ.get("TESSARIX_BATCH")
    if not program:
        pytest.skip("TESSARIX_BATCH names no tessarix-batch (ctest sets it)")

    def run(*args):
        done = subprocess.run([program, *args], capture_output=True, text=True)
        assert done.returncode == 0, done.stderr
        return done.stdout

    return run
